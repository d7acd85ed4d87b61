#pragma once

// write(), fsync() and close() of a test program whose sources list
// faulthooks.cpp go through these hooks: they pass everything through until a
// test arms them. They stand in for libc's functions, so no other program sees
// them, except one started with the preload library vtme_faultpreload
// (faultpreload.cpp), which arms them from its environment.

#include <cstddef>
#include <functional>
#include <string>

namespace faulthooks {

// From now on, writes to the file now at path (by device and inode, through any
// descriptor and under any name) take `bytes` more bytes; after that each fails
// with err. The file is torn as a failing disk tears it. With err 0 the process
// is killed (SIGKILL) instead, at that moment: a crash in mid-write.
void TearWritesTo(const std::string &path, std::size_t bytes, int err);

// From now on, close() of a descriptor open for writing to a regular file in
// folder (a new file not yet named too) releases the descriptor, as Linux
// always does, and then reports err: what NFS or a full quota says at close.
void FailWriterClosesIn(const std::string &folder, int err);

// Runs hook once, at the next fsync, before the fsync itself.
void AtNextFsync(std::function<void()> hook);

// Back to passing everything through.
void Disarm();

} // namespace faulthooks
