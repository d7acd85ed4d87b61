#pragma once

// write() and fsync() of the one test program whose sources list faulthooks.cpp
// go through these hooks: they pass everything through until a test arms them.
// They stand in for libc's functions, so no other program sees them.

#include <cstddef>
#include <functional>
#include <string>

namespace faulthooks {

// From now on, writes to the file now at path (by device and inode, through any
// descriptor and under any name) take `bytes` more bytes; after that each fails
// with err. The file is torn as a failing disk tears it. With err 0 the process
// is killed (SIGKILL) instead, at that moment: a crash in mid-write.
void TearWritesTo(const std::string &path, std::size_t bytes, int err);

// Runs hook once, at the next fsync, before the fsync itself.
void AtNextFsync(std::function<void()> hook);

// Back to passing everything through.
void Disarm();

} // namespace faulthooks
