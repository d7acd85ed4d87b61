#pragma once

#include <string>

namespace vtme::test {

// A fresh folder, removed with everything in it when this ends. Throws
// std::runtime_error when the folder cannot be made.
class ScratchDir
{
public:
    enum Where {
        BesideBinary, // on the build folder's disk
        SystemTemp,   // under the system's temporary folder
        SharedMemory, // under /dev/shm, a tmpfs on most systems
    };

    explicit ScratchDir(Where where = BesideBinary);
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    bool isValid() const { return !mPath.empty(); }
    const std::string &path() const { return mPath; }
    std::string file(const std::string &name) const { return mPath + "/" + name; }

private:
    std::string mPath;
};

} // namespace vtme::test
