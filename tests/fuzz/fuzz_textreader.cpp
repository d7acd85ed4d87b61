// ReadTextLine and TextAtEnd over arbitrary bytes, against the reference splitter:
// the same lines in the same order, whatever the sizes the source hands out; no line
// holds LF, CR or Ctrl-Z; at the end TextAtEnd stays true and every read is empty.

#include "io/bytesource.h"
#include "io/textreader.h"
#include "reference.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

using namespace vtme;

namespace {

void CheckLine(const std::string &line)
{
    VTME_FUZZ_CHECK(line.find_first_of(std::string_view("\n\r\x1a", 3)) == std::string::npos);
}

// The usual loop: test the end, then read.
void ReadWithEndTests(ByteSource &source, const std::vector<std::string> &expected)
{
    TextReader reader(source);
    std::size_t count = 0;
    while (!reader.TextAtEnd()) {
        VTME_FUZZ_CHECK(count < expected.size());
        const std::string line = reader.ReadTextLine();
        CheckLine(line);
        VTME_FUZZ_CHECK(line == expected[count]);
        ++count;
    }
    VTME_FUZZ_CHECK(count == expected.size());
    for (int extra = 0; extra < 3; ++extra) {
        VTME_FUZZ_CHECK(reader.ReadTextLine().empty());
        VTME_FUZZ_CHECK(reader.TextAtEnd());
    }
}

// Reading blind, the way the map reader does, past the end; the end test comes last.
void ReadBlind(ByteSource &source, const std::vector<std::string> &expected)
{
    TextReader reader(source);
    for (std::size_t i = 0; i < expected.size() + 3; ++i) {
        const std::string line = reader.ReadTextLine();
        CheckLine(line);
        VTME_FUZZ_CHECK(line == ref::LineAt(expected, i));
    }
    VTME_FUZZ_CHECK(reader.TextAtEnd());
    VTME_FUZZ_CHECK(reader.TextAtEnd());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const std::vector<std::string> expected = ref::Lines(bytes);

    MemorySource whole(bytes);
    ReadWithEndTests(whole, expected);

    MemorySource again(bytes);
    ReadBlind(again, expected);

    // Short reads of one size per input, picked from the input so that every size
    // from 1 to 7 meets every layout.
    const std::size_t chunk = size % 7 + 1;
    ref::ChunkSource pieces(bytes, chunk);
    ReadWithEndTests(pieces, expected);

    ref::ChunkSource blindPieces(bytes, chunk);
    ReadBlind(blindPieces, expected);
    return 0;
}
