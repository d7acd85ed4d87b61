#pragma once

#include <string_view>

namespace vtme::render {

// What --help prints.
inline constexpr std::string_view HelpText = R"(Usage: vtme-render [OPTION]... MAP PNG
  or:  vtme-render --out-dir DIR [OPTION]... MAP...
  or:  vtme-render --check [--strict] [--pairs] MAP...
  or:  vtme-render --text MAP
  or:  vtme-render --textconv MAP
  or:  vtme-render --diff [OPTION]... OLD NEW [PNG]
  or:  vtme-render --merge [OPTION]... BASE OURS THEIRS [PNG]
  or:  vtme-render --export FORMAT MAP OUT
  or:  vtme-render --export FORMAT --out-dir DIR MAP...
  or:  vtme-render --import FILE OUT.map
  or:  vtme-render --replace FROM=TO[,FROM=TO]... [--dry-run] MAP...
  or:  vtme-render --stats MAP...
  or:  vtme-render --gallery DIR [OPTION]... MAP...
Draw Vantrel maps as PNG pictures, check them, and show their changes, with the
editor's own map reader and drawing. A MAP of - is standard input; a PNG of -
is standard output. Long options may be abbreviated where no other option
begins the same way.

Pictures:
      --grid               draw the grid lines
      --grid-color VALUE   color of the grid lines as in vtme.ini: 0x00BBGGRR
                           in decimal or hexadecimal ($FF, 0xFF), a negative
                           value a system color (default 0, black)
      --settings FILE      take grid= and gridcolor= from a vtme.ini; without a
                           grid= line the grid is on; options given here win
      --scale N            enlarge N times by whole pixels, N from 1 to 8
      --out-dir DIR        write each MAP to DIR/NAME.png, NAME being the file
                           name without .map

Checks and changes:
      --check              read each MAP as the editor does; one line each:
                           'MAP: ok', 'MAP:LINE: message' or 'MAP: message'
      --strict             with --check: also a line 'MAP:LINE: V has no tile'
                           for every cell whose value has no tile
      --pairs              with --check: also a line 'MAP:LINE: V at C,R lacks
                           its right half W' (or left half) for every edge
                           half whose neighbour is not its other half
      --text               print the map as 19 rows of 26 values
      --textconv           as --text for git's textconv, but a file the editor
                           rejects is printed unchanged and the exit status is 0
      --diff               list the cells that differ, 'c,r: old -> new'; with
                           PNG also draw NEW with every changed cell framed
                           (with a PNG of -, the list goes to standard error)
      --merge              git's merge driver: merge three maps cell by cell
                           and replace OURS by the result; a cell changed
                           differently on both sides keeps OURS's value and is
                           listed on standard error, 'c,r: base -> ours |
                           theirs'; with PNG also draw the result with every
                           conflict framed

Many maps at once:
      --replace FROM=TO,...  replace every cell holding FROM by TO, all pairs
                           at once (4=5,5=4 swaps), and save each changed MAP
                           as the editor's Save does; one line each: 'MAP: N
                           cells changed' or 'MAP: unchanged'
      --dry-run            with --replace: write nothing, 'MAP: N cells would
                           change'
      --stats              count the cells of each value in each MAP, in all
                           of them ('total') and list the tiles none holds

Maps in Tiled's formats:
      --export FORMAT      write MAP as FORMAT (tmx or tmj) to OUT, or with
                           --out-dir each MAP to DIR/NAME.FORMAT; the tileset
                           vtme-tiles.tsx and vtme-tiles.png goes beside them
      --import             read FILE, a TMX or TMJ map as --export writes it,
                           and write it as the map OUT.map

Pages for the browser:
      --gallery DIR        write each MAP's picture DIR/NAME.png and page
                           DIR/NAME.html, whose cells name their tiles under
                           the pointer and in a table, and DIR/index.html
                           listing them; a file that would not change is not
                           written again

  -h, --help               show this help and exit
  -V, --version            show the version and exit

Exit status: 0 when all went well (--diff: the maps are equal), 1 when a map
was rejected or a file could not be read or written (--diff: the maps differ),
2 for a usage error (--diff: any trouble). --merge: 0 merged, 1 conflicts, 2
nothing merged (one of the three is not a map, or any other trouble).
)";

} // namespace vtme::render
