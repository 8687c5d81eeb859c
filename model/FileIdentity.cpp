/*
 * Captures a file's state: missing, unreadable, or read with the SHA-256 of its bytes, plus size
 * and UTC modification time. differsFrom compares two captures. toText and fromText turn a capture
 * into one line of text and back.
 */
#include "model/FileIdentity.h"

#include "model/IniFiles.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QStringList>

FileIdentity FileIdentity::of(const QString &fileName)
{
    FileIdentity identity;
    const IniFileRead read = readIniFile(fileName);
    switch (read.status) {
    case IniFileRead::Missing:
        identity.state = State::Missing;
        // Returns before size and time are taken, so a missing file keeps their default values.
        return identity;
    case IniFileRead::Failed:
        identity.state = State::Unreadable;
        break;
    case IniFileRead::Read:
        identity.state = State::Read;
        identity.hash = QCryptographicHash::hash(read.data, QCryptographicHash::Sha256);
        break;
    }
    const QFileInfo info(fileName);
    identity.size = info.size();
    identity.modified = info.lastModified().toUTC();
    return identity;
}

bool FileIdentity::differsFrom(const FileIdentity &now) const
{
    // An Unknown side gives no verdict, so comparing with an unset capture never reports a change.
    if (state == State::Unknown || now.state == State::Unknown)
        return false;
    if (state != now.state)
        return true;
    switch (state) {
    case State::Read:
        // Time is not compared, so a file rewritten with the same bytes counts as unchanged.
        return size != now.size || hash != now.hash;
    case State::Unreadable:
        // Nothing of it was read: its size and time are all there is to tell by.
        return size != now.size || modified != now.modified;
    default:
        return false;
    }
}

QString FileIdentity::toText() const
{
    switch (state) {
    case State::Unknown:
        return QString();
    case State::Missing:
        return QStringLiteral("missing");
    case State::Unreadable:
    case State::Read:
        break;
    }
    // Four space-separated fields, for example "read 2048 <ISO time> <64 hex digits>". An
    // unreadable file has an empty hash, so its text ends in a space.
    return QStringList {state == State::Read ? QStringLiteral("read") : QStringLiteral("unreadable"),
        QString::number(size), modified.toString(Qt::ISODateWithMs), QString::fromLatin1(hash.toHex())}
        .join(u' ');
}

FileIdentity FileIdentity::fromText(const QString &text)
{
    FileIdentity identity;
    const QStringList parts = text.split(u' ');
    if (parts.size() == 1 && parts.first() == QLatin1String("missing")) {
        identity.state = State::Missing;
        return identity;
    }
    // That trailing space makes unreadable text split into four parts too, the last one empty. Any
    // other shape returns a default capture.
    if (parts.size() != 4)
        return identity;
    bool sizeOk = false;
    const qint64 size = parts.at(1).toLongLong(&sizeOk);
    const QDateTime modified = QDateTime::fromString(parts.at(2), Qt::ISODateWithMs);
    const QByteArray hash = QByteArray::fromHex(parts.at(3).toLatin1());
    if (!sizeOk || size < 0 || !modified.isValid())
        return identity;
    // A read capture must carry 32 bytes, the SHA-256 length.
    if (parts.first() == QLatin1String("read") && hash.size() == 32)
        identity.state = State::Read;
    else if (parts.first() == QLatin1String("unreadable") && hash.isEmpty())
        identity.state = State::Unreadable;
    else
        return identity;
    identity.size = size;
    identity.modified = modified.toUTC();
    identity.hash = hash;
    return identity;
}
