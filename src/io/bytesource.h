#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vtme {

// Something to read bytes from, front to back: an open file or bytes in memory.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    // Reads up to size bytes into buffer; returns 0 only when nothing is left.
    // Throws EditorError when the system refuses the read.
    virtual std::size_t read(char *buffer, std::size_t size) = 0;
};

class MemorySource final : public ByteSource
{
public:
    explicit MemorySource(std::string_view bytes) : mBytes(bytes) {}
    std::size_t read(char *buffer, std::size_t size) override;

private:
    std::string_view mBytes;
    std::size_t mPos = 0;
};

} // namespace vtme
