#pragma once

#include <string>
#include <vector>

namespace vtme::render {

// One map of a gallery's index: its name (the file name without .map) and,
// when it has no page, why (the message printed for it).
struct GalleryEntry
{
    std::string name;
    std::string failure;   // empty when the map has its page and picture
    bool rejected = false; // the failure is the map's (else its page's writing)
};

// The gallery's index.html: each map in the order given, with its picture,
// its name and a link to its page; a map without a page is listed with its
// message. The pictures are shown at half their unscaled size.
std::string IndexPage(const std::vector<GalleryEntry> &entries);

} // namespace vtme::render
