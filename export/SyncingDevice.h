#pragma once

#include <QFileDevice>

#include <future>

// Passes writes on to a file and, every few dozen megabytes, has a helper thread flush what was written so far to
// the disk. A large picture then reaches the disk while the rest is still being made, and the final flush of the
// atomic save has only the tail left to wait for. Where the platform offers no such flush it only passes writes on.
class TSyncingDevice : public QIODevice
{
public:
    explicit TSyncingDevice(QFileDevice &file, qint64 interval = 64 * 1024 * 1024);
    ~TSyncingDevice() override;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    void waitForSync();

    QFileDevice &m_file;
    const qint64 m_interval;
    qint64 m_unsynced = 0;
    std::future<void> m_sync;
};
