#pragma once

#include "model/FileIdentity.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLockFile;
class QObject;
class QThreadPool;

// Autosave files in one folder, one per run of the program. Each run holds a lock file of its own for as long as it
// lives; a recovery file whose lock nobody holds any more was left by a run that ended without cleaning up (a crash,
// a kill, a power cut). A run never claims the file of another run that is still alive.
class TRecoveryStore
{
public:
    // Takes this run's lock in the folder, creating the folder; Valid() tells whether that worked.
    explicit TRecoveryStore(const QString &folder);
    // Releases this run's lock and its claims; the files stay unless removed.
    ~TRecoveryStore();

    TRecoveryStore(const TRecoveryStore &) = delete;
    TRecoveryStore &operator=(const TRecoveryStore &) = delete;

    bool Valid() const { return m_lock != nullptr; }
    const QString &Folder() const { return m_folder; }
    // This run's recovery file.
    QString FileName() const;

    // Writes the composition (writeProject writes a project file under the name it is given) and then the document's
    // path, what its file held when the changes began (original) and the time into the same file, each step atomic.
    // Throws what writeProject throws, or ECorvantaError.
    void Write(const QString &documentPath, const std::function<void(const QString &)> &writeProject,
        const FileIdentity &original = {});
    // The same from a project file's text, on the store's own thread, so that the caller's thread only builds the
    // text; writes run one at a time, in the order given. done, when given, is then called on context's thread with
    // the failure ("Unable to write to <file>. <reason>") or an empty string. context must outlive the store.
    void WriteInBackground(const QString &documentPath, const QByteArray &project, QObject *context,
        std::function<void(const QString &failure)> done, const FileIdentity &original = {});
    // Waits for the writes under way.
    void Flush();
    // Removes this run's recovery file, once the writes under way have ended.
    void Remove();

    struct Orphan
    {
        QString fileName;
        // Empty for an untitled document, and for a path that names no place a project can be saved (a device, a
        // folder, a relative path, a path cut short by the reader): the changes are then offered as untitled.
        QString documentPath;
        // What the document's file held when the changes began (Unknown when the run did not say), and what it holds
        // now.
        FileIdentity original;
        FileIdentity current;
        QDateTime time;
        QString failure; // why the file cannot be used, or empty

        // Whether the document's file has been written since the changes began; for a file whose run did not record
        // what the document's file held, whether it has been written after the autosave.
        bool originalChanged() const;
        // What the recovered changes are based on, for the next save's check: a file that changed since counts as
        // unseen.
        FileIdentity base() const;
    };
    // The newest recovery file of a run that is no longer alive, claimed for this run until Discard, SetAside or
    // Release. Lock files that no living run holds and that guard no recovery file are removed on the way.
    std::optional<Orphan> ClaimOrphan();
    // What a recovery file's bytes say, without looking at the disk: the failure, or the document's path as written,
    // what its file held when the changes began and the time of the autosave (invalid when missing).
    static Orphan ReadOrphan(const QByteArray &data);
    // Deletes the claimed file.
    void Discard(const Orphan &orphan);
    // Renames the claimed file out of the way (".broken" appended) and returns its new name, or the old one when it
    // cannot be renamed.
    QString SetAside(const Orphan &orphan);
    // Gives the claim up and leaves the file for a later run.
    void Release(const Orphan &orphan);

    // The section of a recovery file that names the document and the time of the autosave.
    static const QString Section;

private:
    void removeStaleLocks();
    void unclaim(const QString &fileName);

    QString m_folder;
    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    std::map<QString, std::unique_ptr<QLockFile>> m_claims;
    // One thread, so that a later autosave never lands before an earlier one.
    std::unique_ptr<QThreadPool> m_writer;
};
