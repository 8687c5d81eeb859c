#pragma once

#include "export/LargeBuffer.h"
#include "model/Result.h"

#include <QIODevice>
#include <QString>

// Gathers a writer's bytes into large writes. It never throws, so that C libraries can call it from their
// callbacks; the first failure sticks, and the writer returns result().
class TOutputBuffer
{
public:
    explicit TOutputBuffer(QIODevice &device, qsizetype capacity = 256 * 1024);
    ~TOutputBuffer() = default;
    TOutputBuffer(const TOutputBuffer &) = delete;
    TOutputBuffer &operator=(const TOutputBuffer &) = delete;

    bool append(const void *data, qsizetype size);
    bool appendByte(uchar value) { return append(&value, 1); }
    bool appendWord(quint16 value); // little-endian
    bool appendDWord(quint32 value); // little-endian
    bool flush();
    // Room for size bytes at the end of the buffer, flushing it first when they do not fit; the bytes count as
    // appended, and the caller fills them before the next call. Saves a copy for data made row by row. nullptr
    // when a write failed or size exceeds the capacity.
    uchar *appendInPlace(qsizetype size);

    bool failed() const { return m_failed; }
    QString errorString() const { return m_errorString; }
    // Success, or the first failure with the device's complaint.
    Result<> result() const;

private:
    QIODevice &m_device;
    TLargeBuffer m_buffer;
    const qsizetype m_capacity;
    qsizetype m_used = 0;
    bool m_failed = false;
    QString m_errorString;
};
