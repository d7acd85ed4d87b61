#pragma once

#include <QtTest>

#include <cstdlib>

namespace vtme::test {

// True where a missing package must fail a test instead of skipping it: CI sets
// VTME_NO_SKIP=1, since it installs every package the tests need.
inline bool SkipsFail()
{
    const char *value = std::getenv("VTME_NO_SKIP");
    return value != nullptr && *value != '\0';
}

} // namespace vtme::test

// Skips the test function with the reason (a program or package that is not
// installed, named so that a reader can install it), or fails it where
// VTME_NO_SKIP is set. For what no install brings (root, a kernel feature) use
// QSKIP.
#define VTME_SKIP_MISSING(reason)                                                                  \
    do {                                                                                           \
        if (vtme::test::SkipsFail()) {                                                             \
            QFAIL(reason " (VTME_NO_SKIP is set: a package of debian/control is missing)");        \
        }                                                                                          \
        QSKIP(reason);                                                                             \
    } while (false)
