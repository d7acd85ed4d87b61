/*
 * Turns arbitrary text into pieces a gallery page can hold: HtmlText escapes it for markup,
 * SiblingUrl encodes a file name as a relative link, and CspMeta builds a policy that admits
 * inline blocks by their hash.
 */
#include "render/htmltext.h"

#include "render/report.h"
#include "render/sha256.h"

namespace vtme::render {

namespace {

// The CSP source of an inline block: 'sha256-' and the digest in base64.
std::string HashSource(std::string_view text)
{
    // The digest comes as hexadecimal text, but the policy needs base64 of the raw bytes, so each
    // pair of digits is first turned back into one byte.
    Sha256 sha;
    sha.add(text);
    const std::string hex = sha.hex();
    std::string digest;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        digest += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    static constexpr char Digits[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    for (std::size_t i = 0; i < digest.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, digest.size() - i);
        // Three bytes make 24 bits, cut into four digits of 6. A short last group is filled with
        // zero bits, and = stands for the digits beyond n: the 32 bytes of a SHA-256 leave n = 2,
        // hence three digits and one =.
        unsigned bits = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            bits = (bits << 8) | (k < n ? unsigned(static_cast<unsigned char>(digest[i + k])) : 0);
        }
        for (std::size_t k = 0; k < 4; ++k) {
            base64 += k <= n ? Digits[(bits >> (18 - 6 * k)) & 63] : '=';
        }
    }
    return "'sha256-" + base64 + "'";
}

} // namespace

std::string HtmlText(std::string_view text)
{
    std::string out;
    for (const char ch : EscapeControls(text)) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

std::string SiblingUrl(std::string_view fileName)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string url = "./";
    for (const char ch : fileName) {
        // Unsigned, so that a byte above 127 still gives indices from 0 to 15: 0xC3 becomes %C3.
        const auto byte = static_cast<unsigned char>(ch);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' ||
                           byte == '_' || byte == '~';
        if (plain) {
            url += ch;
        } else {
            url += '%';
            url += Hex[byte >> 4];
            url += Hex[byte & 15];
        }
    }
    return url;
}

std::string CspMeta(std::string_view style, std::string_view script)
{
    std::string policy = "default-src 'none'; img-src 'self'; style-src " + HashSource(style);
    // Without a script-src, scripts fall back to default-src 'none'.
    if (!script.empty()) {
        policy += "; script-src " + HashSource(script);
    }
    return "<meta http-equiv=\"Content-Security-Policy\" content=\"" + policy + "\">\n";
}

} // namespace vtme::render
