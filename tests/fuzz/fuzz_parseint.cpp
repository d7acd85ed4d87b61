// ParseInt on arbitrary bytes must agree with the reference on every input: the
// same value, or a failure with the same message bytes; both entry points alike,
// and the piecewise scanner of long lines, fed the text in pieces, too.

#include "io/editorerror.h"
#include "io/intparse.h"
#include "io/intsyntax.h"
#include "io/longtext.h"
#include "reference.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace vtme;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<int32_t> expected = ref::ParseInt(text);

    int32_t tried = 0;
    const bool ok = TryParseInt(text, tried);
    VTME_FUZZ_CHECK(ok == expected.has_value());
    if (ok)
        VTME_FUZZ_CHECK(tried == *expected);

    try {
        const int32_t value = ParseInt(text);
        VTME_FUZZ_CHECK(expected.has_value());
        VTME_FUZZ_CHECK(value == *expected);
    } catch (const EditorError &error) {
        VTME_FUZZ_CHECK(!expected.has_value());
        VTME_FUZZ_CHECK(error.message() == ref::BadIntegerMessage(text));
        VTME_FUZZ_CHECK(NotAnIntegerMessage(text) == ref::BadIntegerMessage(text));
    }

    // The same text handed over in pieces of one to seven bytes.
    LongText pieces;
    for (std::size_t at = 0, step = size % 7 + 1; at < size; at += step)
        pieces.append(text.data() + at, std::min(step, size - at));
    int32_t scanned = 0;
    VTME_FUZZ_CHECK(pieces.value(scanned) == expected.has_value());
    if (expected)
        VTME_FUZZ_CHECK(scanned == *expected);
    VTME_FUZZ_CHECK(pieces.quoted() == text);
    VTME_FUZZ_CHECK(NotAnIntegerMessage(pieces) == ref::BadIntegerMessage(text));

    // Every accepted value also reads back from the decimal form the map writer uses.
    if (expected) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, *expected).ptr;
        VTME_FUZZ_CHECK(ParseInt(std::string_view(
                            digits, static_cast<std::size_t>(end - digits))) == *expected);
    }
    return 0;
}
