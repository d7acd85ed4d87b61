#pragma once

namespace vtme::test {

// Seccomp filters that make system calls fail in the calling process and in the
// programs it becomes (for a forked child only: they cannot be taken back).
// Each returns false where the system refuses the filter.

// From here on every fsync and fdatasync fails with EIO.
bool FailEveryFsync();

// From here on fsync of descriptor fd fails with EIO; other descriptors sync.
bool FailFsyncOf(int fd);

// From here on the file system refuses unnamed files (O_TMPFILE, EOPNOTSUPP),
// as some do: every new file starts under a hidden name.
bool RefuseUnnamedFiles();

// From here on no thread can start (clone3 is missing, clone of a thread
// fails with EAGAIN, as under a process limit); new processes still can.
bool RefuseNewThreads();

} // namespace vtme::test
