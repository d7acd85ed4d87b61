#include "io/backupname.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>

namespace vtme {

namespace {

// 64-bit FNV-1a: the same name gives the same hash on every machine.
std::uint64_t NameHash(const std::string &name)
{
    std::uint64_t hash = 14695981039346656037ull;
    for (const char byte : name) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

std::string BackupName(const std::string &base, int number)
{
    std::string ending = ".vtme-backup";
    if (number > 1) {
        // Appended piece by piece: GCC 12 at -O3 warns wrongly about a literal
        // put before a temporary string (-Wrestrict).
        ending += '-';
        ending += std::to_string(number);
    }
    if (base.size() + ending.size() <= NAME_MAX) {
        return base + ending;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx",
                  static_cast<unsigned long long>(NameHash(base)));
    std::string mark = "~";
    mark += digits;
    mark += ending;
    // Here base is longer than NAME_MAX less the ending, so this leaves most of it.
    std::size_t keep = std::min<std::size_t>(NAME_MAX, base.size() - 1) - mark.size();
    // A UTF-8 character is never cut in two.
    while (keep > 0 && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    return base.substr(0, keep) + mark;
}

} // namespace vtme
