// Reads one map with ReadMapFile and ends: what a textconv process costs at least.
#include "io/editorerror.h"
#include "map/mapfile.h"

int main(int argc, char *argv[])
{
    if (argc != 2) {
        return 2;
    }
    vtme::MapGrid map;
    try {
        vtme::ReadMapFile(argv[1], map);
    } catch (const vtme::EditorError &) {
        return 1;
    }
    return 0;
}
