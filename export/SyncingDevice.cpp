/*
 * Writes pass straight through to the wrapped file. On Unix, each write adds to a count of
 * unsynced bytes. Once that count reaches the interval and no earlier flush is still running, an
 * fsync of the file's handle starts on a helper thread. The destructor waits for the last such
 * flush.
 */
#include "export/SyncingDevice.h"

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

TSyncingDevice::TSyncingDevice(QFileDevice &file, qint64 interval)
    : m_file(file)
    , m_interval(interval)
{
    // Unbuffered, so each write reaches writeData at once and is counted when it happens.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

TSyncingDevice::~TSyncingDevice()
{
    waitForSync();
}

void TSyncingDevice::waitForSync()
{
    if (m_sync.valid())
        m_sync.wait();
}

qint64 TSyncingDevice::writeData(const char *data, qint64 size)
{
    const qint64 written = m_file.write(data, size);
    if (written < 0) {
        setErrorString(m_file.errorString());
        return written;
    }
#if defined(Q_OS_UNIX)
    m_unsynced += written;
    const int handle = m_file.handle();
    // wait_for with zero polls without blocking. While a flush runs, the count keeps growing, so
    // the first write after it finishes starts the next flush.
    const bool idle = !m_sync.valid() || m_sync.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    if (m_unsynced >= m_interval && handle >= 0 && idle) {
        m_unsynced = 0;
        try {
            // Only a head start for the final flush, which still reports any failure.
            m_sync = std::async(std::launch::async, [handle] { ::fsync(handle); });
        } catch (...) {
            // If std::async throws, the future is reset so that waitForSync finds nothing to wait
            // for.
            m_sync = {};
        }
    }
#endif
    return written;
}
