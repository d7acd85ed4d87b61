/*
 * Builds the page of one map as a single string: the picture, a line of text for the cell under
 * the pointer, and a table with the name and value of every cell. The inline script turns a
 * pointer position into a column and row and reads the matching table cell. The ids map, frame,
 * cell and cells therefore tie the markup to the style and the script, and must change together.
 */
#include "render/gallerypage.h"

#include "map/mapgrid.h"
#include "map/tilenames.h"
#include "map/tiles.h"
#include "render/htmltext.h"

#include <string_view>

namespace vtme::render {

namespace {

// The table is hidden from sight, not from screen readers: no display: none.
constexpr std::string_view PageStyle =
    "body{margin:16px;font:16px/1.4 sans-serif;color:#111;background:#fff}"
    "#picture{position:relative;display:inline-block;line-height:0}"
    "#map{display:block;image-rendering:pixelated}"
    "#frame{position:absolute;box-sizing:border-box;border:2px solid #ff0;"
    "outline:1px solid #000;pointer-events:none}"
    "#frame[hidden]{display:none}"
    ".unseen{position:absolute;width:1px;height:1px;margin:-1px;padding:0;border:0;"
    "overflow:hidden;clip:rect(0 0 0 0);clip-path:inset(50%);white-space:nowrap}";

// The cell from the event's position over the picture, whatever the page
// zoom; its name and value from the table, so the script holds no map data.
constexpr std::string_view PageScript =
    "(function(){"
    "var img=document.getElementById('map'),frame=document.getElementById('frame'),"
    "out=document.getElementById('cell'),rows=document.getElementById('cells').tBodies[0].rows;"
    "function show(e){"
    "var box=img.getBoundingClientRect(),w=box.width/26,h=box.height/19,"
    "c=Math.floor((e.clientX-box.left)/w),r=Math.floor((e.clientY-box.top)/h);"
    "if(c<0||c>25||r<0||r>18){return;}"
    "var cell=rows[r].cells[c+1];"
    "out.textContent='column '+c+', row '+r+': '+cell.textContent+' ('+"
    "cell.getAttribute('data-value')+')';"
    "frame.style.left=c*w+'px';frame.style.top=r*h+'px';"
    "frame.style.width=w+'px';frame.style.height=h+'px';frame.hidden=false;}"
    "img.addEventListener('mousemove',show);img.addEventListener('mouseover',show);"
    "img.addEventListener('mouseleave',function(){frame.hidden=true;});"
    "out.textContent='Point at a cell to see what it holds.';"
    "})();";

// title must already be escaped, since it goes into the caption unchanged.
void AddTable(std::string &page, const std::string &title, const MapGrid &map)
{
    page += "<div class=\"unseen\"><table id=\"cells\">\n<caption>The cells of " + title +
            "</caption>\n<thead><tr><td></td>";
    for (int32_t c = 0; c < MapCols; ++c) {
        page += "<th scope=\"col\">Column " + std::to_string(c) + "</th>";
    }
    // The column headings stay in the thead: the script takes row r from tBodies[0].rows, which
    // must hold map rows alone.
    page += "</tr></thead>\n<tbody>\n";
    for (int32_t r = 0; r < MapRows; ++r) {
        // This heading is cells[0] of its row, which is why the script reads cells[c+1]: column 3
        // is cells[4].
        page += "<tr><th scope=\"row\">Row " + std::to_string(r) + "</th>";
        for (int32_t c = 0; c < MapCols; ++c) {
            const int32_t value = map.GetCell(c, r);
            page += "<td data-value=\"" + std::to_string(value) + "\">" +
                    HtmlText(CellName(value)) + "</td>";
        }
        page += "</tr>\n";
    }
    page += "</tbody>\n</table></div>\n";
}

} // namespace

std::string MapPage(const std::string &name, const MapGrid &map, int scale)
{
    const std::string title = HtmlText(name);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    page += CspMeta(PageStyle, PageScript);
    page += "<title>" + title + "</title>\n<style>" + std::string(PageStyle) + "</style>\n";
    page += "</head>\n<body>\n<p><a href=\"./index.html\">All maps</a></p>\n";
    page += "<h1>" + title + "</h1>\n";
    // The frame sits inside the picture's div because the left and top that the script sets count
    // from that div's corner.
    page += "<div id=\"picture\"><img id=\"map\" src=\"" + HtmlText(SiblingUrl(name + ".png")) +
            "\" width=\"" + std::to_string(MapWidth * scale) + "\" height=\"" +
            std::to_string(MapHeight * scale) + "\" alt=\"The map " + title +
            "\"><div id=\"frame\" hidden></div></div>\n";
    page += "<p id=\"cell\"></p>\n";
    AddTable(page, title, map);
    // The script comes last because it looks up its elements as soon as it runs; placed before the
    // table it would find no cells.
    page += "<script>" + std::string(PageScript) + "</script>\n</body>\n</html>\n";
    return page;
}

} // namespace vtme::render
