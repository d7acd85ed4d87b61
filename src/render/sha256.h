#pragma once

#include <nettle/sha2.h>

#include <string>
#include <string_view>

namespace vtme::render {

// SHA-256, fed piece by piece: the stand-in of --textconv names a file of any
// size by it without holding the file. Nettle's (a plain C library, no Qt).
class Sha256
{
public:
    Sha256();
    void add(std::string_view bytes);
    // The digest as 64 lower-case hexadecimal digits; ends the use of this object.
    std::string hex();

private:
    sha256_ctx mContext;
};

} // namespace vtme::render
