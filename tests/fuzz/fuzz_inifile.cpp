// The settings reading on arbitrary content, against a reference reading: the same
// effects (grid color, grid switch, site band), the same message for a bad
// color, with the lines before it applied, from memory and from short reads.

#include "io/bytesource.h"
#include "io/editorerror.h"
#include "io/textreader.h"
#include "reference.h"
#include "settings/inisettings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace vtme;

namespace {

constexpr std::string_view Code = "5096417720385564913";

struct Outcome
{
    IniEffects effects;
    std::optional<std::string> error;
};

// Only A to Z fold; the key is given in lower case.
bool StartsWithKey(const std::string &line, std::string_view key)
{
    if (line.size() < key.size())
        return false;
    std::string head = line.substr(0, key.size());
    for (char &ch : head)
        if ('A' <= ch && ch <= 'Z')
            ch = static_cast<char>(ch | 0x20);
    return head == key;
}

Outcome Expected(std::string_view bytes)
{
    std::vector<std::string> lines = ref::Lines(bytes);
    if (lines.empty())
        lines.emplace_back(); // the end is tested after the first line
    Outcome out;
    for (const std::string &line : lines) {
        if (StartsWithKey(line, "gridcolor=")) {
            const std::string value = line.substr(10);
            const auto color = ref::ParseInt(value);
            if (!color) {
                out.error = ref::BadIntegerMessage(value);
                return out;
            }
            out.effects.gridColor = *color;
        } else if (StartsWithKey(line, "grid=")) {
            out.effects.gridOn = line.substr(5) == "true";
        } else if (StartsWithKey(line, "banner=") && line.substr(7) == Code) {
            out.effects.hideSiteBand = true;
        }
    }
    return out;
}

Outcome Actual(ByteSource &source)
{
    Outcome out;
    TextReader reader(source);
    try {
        ReadIni(reader, Code, out.effects);
    } catch (const EditorError &error) {
        out.error = error.message();
    }
    return out;
}

void CheckSame(const Outcome &got, const Outcome &want)
{
    VTME_FUZZ_CHECK(got.error == want.error);
    VTME_FUZZ_CHECK(got.effects == want.effects);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const Outcome want = Expected(bytes);

    MemorySource whole(bytes);
    CheckSame(Actual(whole), want);

    ref::ChunkSource pieces(bytes, size % 3 + 1);
    CheckSame(Actual(pieces), want);
    return 0;
}
