// Reads three maps with ReadMapFile and writes the second with WriteMapFile:
// what one run of the merge driver costs at least.
#include "io/editorerror.h"
#include "map/mapfile.h"

int main(int argc, char *argv[])
{
    if (argc != 4) {
        return 2;
    }
    vtme::MapGrid maps[3];
    try {
        for (int i = 0; i < 3; ++i) {
            vtme::ReadMapFile(argv[i + 1], maps[i]);
        }
        vtme::WriteMapFile(argv[2], maps[1]);
    } catch (const vtme::EditorError &) {
        return 1;
    }
    return 0;
}
