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

QString lockNameOf(const QString &recoveryFile)
{
    const QFileInfo info(recoveryFile);
    return info.dir().filePath(info.completeBaseName() + QStringLiteral(".lock"));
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
    Flush();
}

QString TRecoveryStore::FileName() const
{
    return QDir(m_folder).filePath(QStringLiteral("run-%1.cva").arg(m_id));
}

void TRecoveryStore::Write(const QString &documentPath, const std::function<void(const QString &)> &writeProject)
{
    const QString file = FileName();
    writeProject(file);
    TIniFile meta(file);
    meta.WriteString(Section, kPath, documentPath);
    meta.WriteString(Section, kTime, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs));
    meta.UpdateFile();
}

void TRecoveryStore::WriteInBackground(const QString &documentPath, const QByteArray &project, QObject *context,
    std::function<void(const QString &failure)> done)
{
    if (!m_writer) {
        m_writer = std::make_unique<QThreadPool>();
        m_writer->setMaxThreadCount(1);
    }
    // The time of the change, not of the moment the thread gets to it.
    const QString time = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    m_writer->start([file = FileName(), documentPath, project, time, context, done = std::move(done)] {
        QString failure;
        try {
            TIniFile recovery(file, project);
            recovery.WriteString(Section, kPath, documentPath);
            recovery.WriteString(Section, kTime, time);
            recovery.UpdateFile();
        } catch (const ECorvantaError &error) {
            failure = error.message();
        } catch (const std::bad_alloc &) {
            failure = QStringLiteral("Out of memory.");
        }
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

std::optional<TRecoveryStore::Orphan> TRecoveryStore::ClaimOrphan()
{
    if (!Valid())
        return std::nullopt;
    const QFileInfoList files = QDir(m_folder).entryInfoList(
        {QStringLiteral("*.cva")}, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Time);
    for (const QFileInfo &info : files) {
        const QString fileName = info.absoluteFilePath();
        if (fileName == QFileInfo(FileName()).absoluteFilePath() || m_claims.count(fileName))
            continue;
        auto lock = std::make_unique<QLockFile>(lockNameOf(fileName));
        // Alive is what counts, not age: a run may keep its file for days.
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        m_claims[fileName] = std::move(lock);

        Orphan orphan;
        orphan.fileName = fileName;
        orphan.time = info.lastModified();
        TCorvantaImage image;
        orphan.failure = image.ReadFile(fileName);
        const TIniFile meta(fileName);
        if (orphan.failure.isEmpty()) {
            const int count = image.ReadLineCount(fileName);
            if (count < 3 || count > 10
                || !meta.ValueExists(QStringLiteral("General"), QStringLiteral("NumberOfLines")))
                orphan.failure = QStringLiteral("it holds no composition");
        }
        if (orphan.failure.isEmpty()) {
            orphan.documentPath = meta.ReadString(Section, kPath, QString());
            const QDateTime time = QDateTime::fromString(meta.ReadString(Section, kTime, QString()), Qt::ISODateWithMs);
            if (time.isValid())
                orphan.time = time.toLocalTime();
        }
        return orphan;
    }
    return std::nullopt;
}

void TRecoveryStore::unclaim(const QString &fileName)
{
    m_claims.erase(fileName);
}

void TRecoveryStore::Discard(const Orphan &orphan)
{
    QFile::remove(orphan.fileName);
    unclaim(orphan.fileName);
}

QString TRecoveryStore::SetAside(const Orphan &orphan)
{
    QString aside = orphan.fileName + QStringLiteral(".broken");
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
