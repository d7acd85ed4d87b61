/*
 * Builds the gallery's index page as one string: a head with a content policy, then one list item
 * per entry. An entry with a failure message becomes a line of text, any other a link around its
 * picture and name.
 */
#include "render/galleryindex.h"

#include "map/tiles.h"
#include "render/htmltext.h"

#include <string_view>

namespace vtme::render {

namespace {

constexpr std::string_view IndexStyle =
    "body{margin:16px;font:16px/1.4 sans-serif;color:#111;background:#fff}"
    "ol{list-style:none;margin:0;padding:0;display:flex;flex-wrap:wrap;gap:16px}"
    "li{width:416px}"
    "img{display:block;width:416px;height:304px}"
    ".rejected{color:#900}";

} // namespace

std::string IndexPage(const std::vector<GalleryEntry> &entries)
{
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    // The policy carries the hash of IndexStyle, so the style element below must hold exactly
    // those bytes, without even a line break added.
    page += CspMeta(IndexStyle, {});
    page += "<title>Maps</title>\n<style>" + std::string(IndexStyle) + "</style>\n";
    page += "</head>\n<body>\n<h1>Maps</h1>\n<ol id=\"maps\">\n";
    for (const GalleryEntry &entry : entries) {
        const std::string name = HtmlText(entry.name);
        // A non-empty failure alone decides this branch; rejected only picks the wording.
        if (!entry.failure.empty()) {
            page += "<li class=\"rejected\"><span class=\"name\">" + name +
                    "</span>: " + (entry.rejected ? "rejected" : "not written") +
                    ": <span class=\"message\">" + HtmlText(entry.failure) + "</span></li>\n";
            continue;
        }
        page += "<li><a href=\"" + HtmlText(SiblingUrl(entry.name + ".html")) + "\"><img src=\"" +
                HtmlText(SiblingUrl(entry.name + ".png")) + "\" width=\"" +
                std::to_string(MapWidth / 2) + "\" height=\"" + std::to_string(MapHeight / 2) +
                "\" alt=\"\"><span class=\"name\">" + name + "</span></a></li>\n";
    }
    page += "</ol>\n</body>\n</html>\n";
    return page;
}

} // namespace vtme::render
