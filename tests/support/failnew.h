#pragma once

#include <cstddef>

namespace vtme::test {

// failnew.cpp replaces operator new: every allocation of at least `bytes` bytes
// fails with std::bad_alloc, so that memory runs out at a chosen step. Linked into
// a test, this sets the threshold for the calling thread alone (the toolkit's
// own threads go on allocating); preloaded into another program (the
// vtme_failnew module), the variable VTME_FAIL_NEW_FROM does, for every thread.
// SIZE_MAX turns it off.
void FailNewFrom(std::size_t bytes);

} // namespace vtme::test
