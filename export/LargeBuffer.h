#pragma once

#include <QtGlobal>

#include <cstddef>

// Uninitialised memory for an export's big working buffers. From 1 MB up it is asked for in 2 MB pages where
// the system gives them on request (Linux's transparent huge pages in "madvise" mode): filling it then takes one
// page fault per 2 MB instead of one per 4 KB, which in a virtual machine was a tenth of a large export's time.
class TLargeBuffer
{
public:
    TLargeBuffer() = default;
    // Throws std::bad_alloc.
    explicit TLargeBuffer(size_t size);
    ~TLargeBuffer();
    TLargeBuffer(TLargeBuffer &&other) noexcept;
    TLargeBuffer &operator=(TLargeBuffer &&other) noexcept;
    TLargeBuffer(const TLargeBuffer &) = delete;
    TLargeBuffer &operator=(const TLargeBuffer &) = delete;

    uchar *data() const { return m_data; }
    size_t size() const { return m_size; }

private:
    uchar *m_data = nullptr;
    size_t m_size = 0;
};
