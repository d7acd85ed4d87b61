// ParseInt on arbitrary bytes must agree with the reference on every input: the
// same value, or a failure with the same message; both entry points alike.

#include "editorerror.h"
#include "intparse.h"
#include "intsyntax.h"
#include "reference.h"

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
        VTME_FUZZ_CHECK(error.what() == ref::AsWhat(ref::BadIntegerMessage(text)));
        VTME_FUZZ_CHECK(NotAnIntegerMessage(text) == ref::BadIntegerMessage(text));
    }

    // Every accepted value also reads back from the decimal form the map writer uses.
    if (expected) {
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, *expected).ptr;
        VTME_FUZZ_CHECK(ParseInt(std::string_view(
                            digits, static_cast<std::size_t>(end - digits))) == *expected);
    }
    return 0;
}
