// operator new that fails from a chosen size on (see failnew.h): linked into a
// test, or preloaded into a program under test.
#include "failnew.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// For a whole program the module is preloaded into, from its environment.
std::atomic<std::size_t> &Threshold()
{
    static std::atomic<std::size_t> from{[] {
        const char *text = std::getenv("VTME_FAIL_NEW_FROM");
        return text ? std::size_t(std::strtoull(text, nullptr, 10)) : SIZE_MAX;
    }()};
    return from;
}

// For the one thread of a test that calls FailNewFrom: the toolkit's other
// threads, which may allocate at any moment, go on as they were.
thread_local std::size_t tThreadThreshold = SIZE_MAX;

} // namespace

void vtme::test::FailNewFrom(std::size_t bytes)
{
    tThreadThreshold = bytes;
}

void *operator new(std::size_t size)
{
    if (size >= tThreadThreshold || size >= Threshold().load()) {
        throw std::bad_alloc();
    }
    if (void *p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}
