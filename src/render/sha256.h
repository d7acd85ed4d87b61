#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vtme::render {

// SHA-256 (FIPS 180-4), fed piece by piece: the stand-in of --textconv names a
// file of any size by it without holding the file.
class Sha256
{
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits; ends the use of this object.
    std::string hex();

private:
    void block(const unsigned char *data);

    std::array<uint32_t, 8> mState;
    std::array<unsigned char, 64> mPending = {};
    std::size_t mPendingSize = 0;
    uint64_t mLength = 0; // bytes added
};

} // namespace vtme::render
