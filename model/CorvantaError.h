#pragma once

#include <QString>
#include <stdexcept>

// An error that abandons the command in progress and reaches the user through the application's error report.
class ECorvantaError : public std::runtime_error
{
public:
    explicit ECorvantaError(const QString &message)
        : std::runtime_error(message.toStdString())
        , m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};
