/*
 * Owns an uninitialised byte buffer that moves but does not copy. Requests of 1 MB and more are
 * aligned to 2 MB and, on Linux, marked for huge pages.
 */
#include "export/LargeBuffer.h"

#include <cstdlib>
#include <new>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#endif

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

TLargeBuffer::TLargeBuffer(size_t size)
    : m_size(size)
{
    if (size >= kHugePage / 2) {
        // aligned_alloc needs a size that is a multiple of the alignment, so 1.5 MB becomes 2 MB
        // and 5 MB becomes 6 MB; m_size keeps the requested size.
        const size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
        m_data = static_cast<uchar *>(std::aligned_alloc(kHugePage, rounded));
#ifdef Q_OS_LINUX
        if (m_data)
            madvise(m_data, rounded, MADV_HUGEPAGE); // a hint: without it the memory is as good
#endif
    } else {
        // A zero request allocates one byte, so a null pointer can only mean failure.
        m_data = static_cast<uchar *>(std::malloc(size > 0 ? size : 1));
    }
    if (!m_data)
        throw std::bad_alloc();
}

TLargeBuffer::~TLargeBuffer()
{
    std::free(m_data);
}

TLargeBuffer::TLargeBuffer(TLargeBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
{
}

TLargeBuffer &TLargeBuffer::operator=(TLargeBuffer &&other) noexcept
{
    if (this != &other) {
        std::free(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}
