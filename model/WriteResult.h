#pragma once

#include <QString>

#include <utility>

// How a writer ended: success, or the reason it failed in words fit for the user (the device's own complaint, such
// as "No space left on device", where it gave one).
class [[nodiscard]] TWriteResult
{
public:
    static TWriteResult success() { return TWriteResult(); }
    static TWriteResult failure(QString message)
    {
        TWriteResult result;
        result.m_message = message.isEmpty() ? QStringLiteral("The picture could not be written.") : std::move(message);
        return result;
    }

    bool ok() const { return m_message.isEmpty(); }
    explicit operator bool() const { return ok(); }
    // Empty on success.
    const QString &message() const { return m_message; }

private:
    TWriteResult() = default;
    QString m_message;
};
