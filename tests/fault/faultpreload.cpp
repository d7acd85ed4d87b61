// The hooks of faulthooks.cpp for a program started by a test (LD_PRELOAD),
// armed from the environment at load time, before main:
//   VTME_TEAR_WRITES="BYTES ERRNO PATH"  TearWritesTo(PATH, BYTES, ERRNO)
//   VTME_FAIL_CLOSES="ERRNO FOLDER"      FailWriterClosesIn(FOLDER, ERRNO)
#include "faulthooks.h"

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

__attribute__((constructor)) void ArmFromEnvironment()
{
    if (const char *tear = std::getenv("VTME_TEAR_WRITES")) {
        std::istringstream in(tear);
        std::size_t bytes = 0;
        int err = 0;
        std::string path;
        if (in >> bytes >> err >> std::ws && std::getline(in, path)) {
            faulthooks::TearWritesTo(path, bytes, err);
        }
    }
    if (const char *closes = std::getenv("VTME_FAIL_CLOSES")) {
        std::istringstream in(closes);
        int err = 0;
        std::string path;
        if (in >> err >> std::ws && std::getline(in, path)) {
            faulthooks::FailWriterClosesIn(path, err);
        }
    }
}

} // namespace
