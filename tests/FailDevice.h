#pragma once

#include <QIODevice>
#include <QString>

// A write-only device that accepts `limit` bytes and then fails every write with `message`.
class FailDevice : public QIODevice
{
public:
    explicit FailDevice(qint64 limit, QString message = QStringLiteral("Disk full"))
        : m_limit(limit)
        , m_message(std::move(message))
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        if (m_written + size > m_limit) {
            setErrorString(m_message);
            return -1;
        }
        m_written += size;
        return size;
    }

private:
    qint64 m_limit;
    QString m_message;
    qint64 m_written = 0;
};
