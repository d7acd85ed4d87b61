#pragma once

#include "io/bytesource.h"

#include <string>

namespace vtme {

// An existing regular file opened for reading; closed when destroyed.
// Opening fails with EditorError: "File not found", "Invalid filename",
// "Too many open files", "File access denied" (also for folders, FIFOs, devices
// and sockets, which are never opened for reading) or "I/O error N".
class InputFile final : public ByteSource
{
public:
    explicit InputFile(const std::string &path);
    ~InputFile() override;
    InputFile(const InputFile &) = delete;
    InputFile &operator=(const InputFile &) = delete;

    std::size_t read(char *buffer, std::size_t size) override;
    // Closes now and reports a failing close; the destructor closes silently.
    void close();

private:
    int mFd = -1;
};

} // namespace vtme
