#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What a project file held when the program last read or wrote it: its size, its modification time and a hash of
// its bytes. Comparing it with the file as it is now tells whether someone else (another window, another program)
// wrote the file in between.
struct FileIdentity
{
    enum class State {
        Unknown, // never looked at
        Missing, // no file of that name
        Unreadable, // there is something, but not a project file that can be read (too large, not a regular file)
        Read,
    };
    State state = State::Unknown;
    qint64 size = 0;
    QDateTime modified;
    QByteArray hash; // SHA-256 of the bytes, for Read

    bool isKnown() const { return state != State::Unknown; }

    // The file as it is on disk now (read whole, within the limit of a project file).
    static FileIdentity of(const QString &fileName);
    // Whether the file now holds anything else than it held then: other bytes, something that can no longer be read,
    // or nothing at all. A file that is only touched keeps its identity. False while either is Unknown.
    bool differsFrom(const FileIdentity &now) const;

    // The identity as a short line of text for the recovery file, and back (Unknown when the text is not one).
    QString toText() const;
    static FileIdentity fromText(const QString &text);
};
