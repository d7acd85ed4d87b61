// The least that --replace 4=5,5=4 and --stats must do for the maps named:
// read each with ReadMapFile and, for "replace", swap the cells and write the
// map with WriteMapFile; for "stats", count the values and print one figure.
#include "io/editorerror.h"
#include "map/mapfile.h"

#include <cstdio>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc < 3) {
        return 2;
    }
    const bool replace = std::strcmp(argv[1], "replace") == 0;
    long tiles[20] = {};
    try {
        for (int i = 2; i < argc; ++i) {
            vtme::MapGrid map;
            vtme::ReadMapFile(argv[i], map);
            for (int32_t c = 0; c < vtme::MapCols; ++c) {
                for (int32_t r = 0; r < vtme::MapRows; ++r) {
                    const int32_t value = map.GetCell(c, r);
                    if (replace && (value == 4 || value == 5)) {
                        map.SetCell(c, r, 9 - value);
                    }
                    ++tiles[value >= 0 && value < 19 ? value : 19];
                }
            }
            if (replace) {
                vtme::WriteMapFile(argv[i], map);
            }
        }
    } catch (const vtme::EditorError &) {
        return 1;
    }
    std::printf("%ld\n", tiles[1]);
    return 0;
}
