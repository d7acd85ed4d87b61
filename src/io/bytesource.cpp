/*
 * Serves bytes in memory front to back; mPos never passes the end, so the subtraction cannot wrap.
 */
#include "io/bytesource.h"

#include <algorithm>
#include <cstring>

namespace vtme {

std::size_t MemorySource::read(char *buffer, std::size_t size)
{
    const std::size_t count = std::min(size, mBytes.size() - mPos);
    if (count > 0) {
        std::memcpy(buffer, mBytes.data() + mPos, count);
    }
    mPos += count;
    return count;
}

} // namespace vtme
