/*
 * Turns failures into one printable line. NamingFile attaches the path to an error, Describe joins
 * path, line and message, and EscapeControls makes the result printable, relying on Utf8Length to
 * tell whole characters from stray bytes.
 */
#include "render/report.h"

#include "io/editorerror.h"
#include "map/maplineerror.h"
#include "map/messageform.h"

namespace vtme::render {

void NamingFile(const std::string &path, const std::function<void()> &step)
{
    // Only these two types are translated; anything else, such as a FileError from a nested step,
    // passes through unchanged.
    try {
        step();
    } catch (const MapLineError &error) {
        throw FileError(path, error.line(), error.message());
    } catch (const EditorError &error) {
        throw FileError(path, 0, error.message(), error.note());
    }
}

namespace {

// The length of the valid UTF-8 character that starts at text[at], 0 if none
// does (a stray, overlong or surrogate sequence, or one cut short).
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    // Past the end this reads as 0, which no continuation range accepts, so a character cut short
    // fails without a length test of its own.
    const auto byte = [&](std::size_t k) {
        return at + k < text.size() ? static_cast<unsigned char>(text[at + k]) : 0u;
    };
    const unsigned lead = byte(0);
    const auto continues = [&](std::size_t k, unsigned low = 0x80, unsigned high = 0xbf) {
        return byte(k) >= low && byte(k) <= high;
    };
    // 0xc0 and 0xc1 are left out: they could only start overlong forms of ASCII.
    if (lead >= 0xc2 && lead <= 0xdf) {
        return continues(1) ? 2 : 0;
    }
    if (lead >= 0xe0 && lead <= 0xef) {
        // After 0xe0 a second byte below 0xa0 would be overlong; after 0xed one above 0x9f would
        // be a surrogate (ed a0 80 is U+D800).
        const unsigned low = lead == 0xe0 ? 0xa0 : 0x80;
        const unsigned high = lead == 0xed ? 0x9f : 0xbf;
        return continues(1, low, high) && continues(2) ? 3 : 0;
    }
    if (lead >= 0xf0 && lead <= 0xf4) {
        // After 0xf0 a second byte below 0x90 would be overlong; after 0xf4 one above 0x8f would
        // pass U+10FFFF.
        const unsigned low = lead == 0xf0 ? 0x90 : 0x80;
        const unsigned high = lead == 0xf4 ? 0x8f : 0xbf;
        return continues(1, low, high) && continues(2) && continues(3) ? 4 : 0;
    }
    return 0;
}

void PutEscaped(std::string &out, unsigned char byte)
{
    static constexpr char Hex[] = "0123456789abcdef";
    out += "\\x";
    out += Hex[byte >> 4];
    out += Hex[byte & 15];
}

} // namespace

std::string EscapeControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            if (byte < 32 || byte == 127) {
                PutEscaped(out, byte);
            } else {
                out += char(byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            // Not UTF-8: a byte from 0x80 to 0x9f is a C1 control to an 8-bit terminal.
            if (byte <= 0x9f) {
                PutEscaped(out, byte);
            } else {
                out += char(byte);
            }
            // Step over one byte only, so that a valid character right behind a stray byte is
            // still recognized.
            ++i;
            continue;
        }
        // U+0080 to U+009F, the C1 controls in UTF-8 (0xc2 0x80 to 0xc2 0x9f).
        const bool c1 =
            length == 2 && byte == 0xc2 && static_cast<unsigned char>(text[i + 1]) <= 0x9f;
        for (std::size_t k = 0; k < length; ++k) {
            if (c1) {
                PutEscaped(out, static_cast<unsigned char>(text[i + k]));
            } else {
                out += text[i + k];
            }
        }
        i += length;
    }
    return out;
}

std::string Describe(const FileError &error)
{
    std::string text = error.path;
    if (error.line > 0) {
        text += ':' + std::to_string(error.line);
    }
    text += ": ";
    text += WithPeriod(error.message);
    // Escaping comes last so that it covers the path too: a line feed in a file name becomes \x0a
    // and the report stays on one line.
    return EscapeControls(text);
}

} // namespace vtme::render
