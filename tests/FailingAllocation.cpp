/*
 * Replaces the global operator new and delete so that a test can make one allocation fail.
 * FailNextAllocation raises a flag, and the plain operator new clears it and throws. Every other
 * form of new calls the plain one, and every delete frees with std::free.
 */
#include "FailingAllocation.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> failNext {false};

} // namespace

void FailNextAllocation()
{
    failNext = true;
}

// Every form of new and delete that is not aligned: the sanitizers' own would otherwise pair with these.
void *operator new(std::size_t size)
{
    // exchange reads and clears the flag in one step, so only one allocation fails even across
    // threads.
    if (failNext.exchange(false))
        throw std::bad_alloc();
    // A zero size asks for one byte, since malloc(0) may return null.
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void *operator new[](std::size_t size, const std::nothrow_t &) noexcept
{
    return ::operator new(size, std::nothrow);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}
