// Preloaded into a program under test: every allocation through operator new of at
// least VTME_FAIL_NEW_FROM bytes fails with std::bad_alloc, so that memory runs out
// at a chosen step of another process, the way tests/fault does in its own.

#include <cstdlib>
#include <new>

namespace {

std::size_t FailFrom()
{
    static const std::size_t from = [] {
        const char *text = std::getenv("VTME_FAIL_NEW_FROM");
        return text ? std::strtoull(text, nullptr, 10) : ~std::size_t{0};
    }();
    return from;
}

} // namespace

void *operator new(std::size_t size)
{
    if (size >= FailFrom()) {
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
