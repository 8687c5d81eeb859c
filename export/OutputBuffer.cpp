/*
 * Collects bytes in one fixed buffer of the given capacity and writes them to the device only when
 * the buffer is full or flush() is called. A failed write sets a sticky flag, after which every
 * append, appendInPlace and flush returns false without touching the device, and result() reports
 * that first error.
 */
#include "export/OutputBuffer.h"

#include "model/DeviceWrite.h"

#include <cstring>

TOutputBuffer::TOutputBuffer(QIODevice &device, qsizetype capacity)
    : m_device(device)
    , m_buffer(size_t(capacity))
    , m_capacity(capacity)
{
}

bool TOutputBuffer::append(const void *data, qsizetype size)
{
    if (m_failed)
        return false;
    const char *bytes = static_cast<const char *>(data);
    // Copies in chunks that fit the free room and flushes only when the buffer is exactly full.
    // For example, with capacity 8, 6 used and 5 bytes to add, 2 are copied, the buffer is
    // flushed, then 3 are copied.
    while (size > 0) {
        if (m_used == m_capacity && !flush())
            return false;
        const qsizetype chunk = qMin(size, m_capacity - m_used);
        std::memcpy(m_buffer.data() + m_used, bytes, size_t(chunk));
        m_used += chunk;
        bytes += chunk;
        size -= chunk;
    }
    return true;
}

uchar *TOutputBuffer::appendInPlace(qsizetype size)
{
    if (m_failed || size > m_capacity)
        return nullptr;
    if (m_used + size > m_capacity && !flush())
        return nullptr;
    uchar *room = m_buffer.data() + m_used;
    m_used += size;
    return room;
}

bool TOutputBuffer::appendWord(quint16 value)
{
    const uchar bytes[2] = {uchar(value), uchar(value >> 8)};
    return append(bytes, 2);
}

bool TOutputBuffer::appendDWord(quint32 value)
{
    const uchar bytes[4] = {uchar(value), uchar(value >> 8), uchar(value >> 16), uchar(value >> 24)};
    return append(bytes, 4);
}

bool TOutputBuffer::flush()
{
    if (m_failed)
        return false;
    if (m_used > 0 && !writeAll(m_device, reinterpret_cast<const char *>(m_buffer.data()), m_used)) {
        m_failed = true;
        m_errorString = m_device.errorString();
        if (m_errorString.isEmpty())
            m_errorString = QStringLiteral("The device refused the data.");
        return false;
    }
    m_used = 0;
    return true;
}

Result<> TOutputBuffer::result() const
{
    return m_failed ? Result<>::failure(m_errorString) : Result<>::success();
}
