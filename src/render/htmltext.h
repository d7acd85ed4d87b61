#pragma once

#include <string>
#include <string_view>

namespace vtme::render {

// Text for HTML, in an element or a quoted attribute: & < > " ' as
// references, control characters first as \xNN (EscapeControls), so that a
// file name shows as itself and can never become markup.
std::string HtmlText(std::string_view text);

// A file name in the same folder as a relative URL: "./" and the name with
// every byte but letters, digits and - . _ ~ percent-encoded, so that no name
// (a "javascript:" one, one with # or ?) reads as another scheme, a query or
// a fragment.
std::string SiblingUrl(std::string_view fileName);

// The Content-Security-Policy <meta> of a gallery page: nothing may load but
// images of the page's own origin, and only the given inline style and script
// (by their SHA-256; an empty script allows none).
std::string CspMeta(std::string_view style, std::string_view script);

} // namespace vtme::render
