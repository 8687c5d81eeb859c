/*
 * Manages this run's autosave file and the claims on files left by runs that died. The constructor
 * takes a lock named after the run's file. Write and WriteInBackground put the composition and a
 * Recovery section into that file; the background writes use one thread that is created on first
 * use. ClaimOrphan locks another run's unlocked file and reads it. Discard, SetAside and Release
 * end a claim by dropping its lock from m_claims.
 */
#include "model/RecoveryStore.h"

#include "model/CorvantaError.h"
#include "model/CorvantaImageUnit.h"
#include "model/IniFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMetaObject>
#include <QThreadPool>
#include <QUuid>

namespace {

const QString kPath = QStringLiteral("Path");
const QString kTime = QStringLiteral("Time");
const QString kOriginal = QStringLiteral("Original");

QString lockNameOf(const QString &recoveryFile)
{
    const QFileInfo info(recoveryFile);
    // run-<id>.cva gives run-<id>.lock in the same folder, so each lock pairs with its recovery
    // file by base name.
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lock"));
}

// Where the recovered changes may be saved again: an absolute path to a regular file, or to no file yet. A path as long
// as the longest value read has been cut short, and names another file.
bool isDocumentPath(const QString &path)
{
    const QFileInfo info(path);
    // ReadString gives at most MaxValueLength characters, so a stored path of that length may have
    // been cut short; an existing path that is not a regular file, such as a folder, is refused as
    // well.
    if (!info.isAbsolute() || path.size() >= TIniFile::MaxValueLength)
        return false;
    return !info.exists() || info.isFile();
}

void writeMeta(TIniFile &recovery, const QString &documentPath, const QString &time, const FileIdentity &original)
{
    recovery.WriteString(TRecoveryStore::Section, kPath, documentPath);
    if (original.isKnown())
        recovery.WriteString(TRecoveryStore::Section, kOriginal, original.toText());
    recovery.WriteString(TRecoveryStore::Section, kTime, time);
}

} // namespace

const QString TRecoveryStore::Section = QStringLiteral("Recovery");

TRecoveryStore::TRecoveryStore(const QString &folder)
    : m_folder(folder)
    , m_id(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    auto lock = std::make_unique<QLockFile>(lockNameOf(FileName()));
    // Held for the whole run; only a dead run's lock is ever taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0))
        m_lock = std::move(lock);
}

TRecoveryStore::~TRecoveryStore()
{
    // Queued writes end before the members, the lock among them, are destroyed.
    Flush();
}

QString TRecoveryStore::FileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("run-%1.cva").arg(m_id));
}

void TRecoveryStore::Write(
    const QString &documentPath, const std::function<void(const QString &)> &writeProject, const FileIdentity &original)
{
    const QString file = FileName();
    writeProject(file);
    TIniFile meta(file);
    // Between writeProject and this update, the file holds the composition without a Recovery
    // section, which ReadOrphan reads as untitled with no time.
    writeMeta(meta, documentPath, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs), original);
    meta.UpdateFile();
}

void TRecoveryStore::WriteInBackground(const QString &documentPath, const QByteArray &project, QObject *context,
    std::function<void(const QString &failure)> done, const FileIdentity &original)
{
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        m_writer->setMaxThreadCount(1);
    }
    // The time of the change, not of the moment the thread gets to it.
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // Everything is captured by value, the file name included, so a queued task uses none of the
    // store's members.
    m_writer->start([file = FileName(), documentPath, project, time, original, context, done = std::move(done)] {
        QString failure;
        try {
            TIniFile recovery(file, project);
            writeMeta(recovery, documentPath, time, original);
            recovery.UpdateFile();
        } catch (const ECorvantaError &error) {
            failure = error.message();
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("Unable to write to %1. Out of memory.").arg(file);
        }
        // The callback is queued to context's thread, with an empty failure on success; with no
        // callback or no context, nothing is reported.
        if (done && context)
            QMetaObject::invokeMethod(
                context, [done, failure] { done(failure); }, Qt::QueuedConnection);
    });
}

void TRecoveryStore::Flush()
{
    if (m_writer)
        m_writer->waitForDone();
}

void TRecoveryStore::Remove()
{
    Flush();
    QFile::remove(FileName());
}

TRecoveryStore::Orphan TRecoveryStore::ReadOrphan(const QByteArray &data)
{
    Orphan orphan;
    const QString name = QStringLiteral("recovery.cva");
    TCorvantaImage image;
    image.ReadData(name, data);
    const TIniFile meta(name, data);
    const int count = image.ReadLineCount(name);
    // Besides a line count of 3 to 10, the bytes must hold General/NumberOfLines themselves;
    // otherwise the orphan carries only a failure.
    if (count < 3 || count > 10 || !meta.ValueExists(QStringLiteral("General"), QStringLiteral("NumberOfLines"))) {
        orphan.failure = QStringLiteral("it holds no composition");
        return orphan;
    }
    orphan.documentPath = meta.ReadString(Section, kPath, QString());
    if (!orphan.documentPath.isEmpty())
        orphan.original = FileIdentity::fromText(meta.ReadString(Section, kOriginal, QString()));
    const QDateTime time = QDateTime::fromString(meta.ReadString(Section, kTime, QString()), Qt::ISODateWithMs);
    if (time.isValid())
        orphan.time = time.toLocalTime();
    return orphan;
}

std::optional<TRecoveryStore::Orphan> TRecoveryStore::ClaimOrphan()
{
    if (!Valid())
        return std::nullopt;
    removeStaleLocks();
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("*.cva")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    for (const QFileInfo &info : files) {
        const QString fileName = info.absoluteFilePath();
        // This run's own file and files it has already claimed are passed over, so repeated calls
        // step through different orphans.
        if (fileName == QFileInfo(FileName()).absoluteFilePath() || m_claims.count(fileName))
            continue;
        auto lock = std::make_unique<QLockFile>(lockNameOf(fileName));
        // Alive is what counts, not age: a run may keep its file for days.
        lock->setStaleLockTime(0);
        // A live run still holds its lock, so the attempt fails and the file is left to that run.
        if (!lock->tryLock(0))
            continue;
        m_claims[fileName] = std::move(lock);

        Orphan orphan;
        const IniFileRead read = readIniFile(fileName);
        // A file that cannot be read is still claimed and returned with its failure, so the caller
        // can set it aside or discard it.
        if (read.status == IniFileRead::Read) {
            orphan = ReadOrphan(read.data);
        } else {
            orphan.failure = read.status == IniFileRead::Missing ? QStringLiteral("no such file") : read.reason;
        }
        orphan.fileName = fileName;
        if (!orphan.time.isValid())
            orphan.time = info.lastModified();
        if (!orphan.documentPath.isEmpty() && !isDocumentPath(orphan.documentPath))
            orphan.documentPath.clear();
        if (!orphan.documentPath.isEmpty())
            orphan.current = FileIdentity::of(orphan.documentPath);
        else
            orphan.original = FileIdentity();
        return orphan;
    }
    return std::nullopt;
}

bool TRecoveryStore::Orphan::originalChanged() const
{
    if (documentPath.isEmpty())
        return false;
    if (original.isKnown())
        return original.differsFrom(current);
    // With no recorded original, a file written after the autosave counts as changed: an autosave
    // at 10:00 and a save at 10:05 give true, and a missing file gives false.
    return current.state != FileIdentity::State::Missing && current.modified > time;
}

FileIdentity TRecoveryStore::Orphan::base() const
{
    if (original.isKnown() || documentPath.isEmpty())
        return original;
    if (!originalChanged())
        return current;
    // A file that changed since the autosave gets the state Missing, so the next save treats its
    // contents as never seen.
    FileIdentity unseen;
    unseen.state = FileIdentity::State::Missing;
    return unseen;
}

void TRecoveryStore::removeStaleLocks()
{
    const QDir folder(m_folder);
    const QFileInfoList locks
        = folder.entryInfoList({QStringLiteral("*.lock")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &info : locks) {
        const QString recovery = folder.filePath(info.completeBaseName() + QStringLiteral(".cva"));
        // A lock beside a recovery file is the claim on that file, which ClaimOrphan deals with.
        if (QFileInfo::exists(recovery))
            continue;
        QLockFile lock(info.absoluteFilePath());
        lock.setStaleLockTime(0);
        // Taken only from a run that is gone; unlocking then removes the file.
        if (lock.tryLock(0))
            lock.unlock();
    }
}

void TRecoveryStore::unclaim(const QString &fileName)
{
    m_claims.erase(fileName);
}

void TRecoveryStore::Discard(const Orphan &orphan)
{
    QFile::remove(orphan.fileName);
    // The file goes before the lock, so no other run can claim it in between.
    unclaim(orphan.fileName);
}

QString TRecoveryStore::SetAside(const Orphan &orphan)
{
    QString aside = orphan.fileName + QStringLiteral(".broken");
    // Any older .broken file of that name is removed first, as QFile::rename does not overwrite;
    // the new name no longer matches *.cva, so later scans skip it.
    QFile::remove(aside);
    if (!QFile::rename(orphan.fileName, aside))
        aside = orphan.fileName;
    unclaim(orphan.fileName);
    return aside;
}

void TRecoveryStore::Release(const Orphan &orphan)
{
    unclaim(orphan.fileName);
}
