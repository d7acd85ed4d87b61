/*
 * Fills grids with predictable values and asks Linux about a folder's file system and the
 * process's descriptors.
 */
#include "faultkit.h"

#include <dirent.h>
#include <linux/magic.h>
#include <sys/statfs.h>

namespace faultkit {

vtme::MapGrid Numbered(int32_t base)
{
    vtme::MapGrid grid;
    for (int32_t c = 0; c < vtme::MapCols; ++c) {
        for (int32_t r = 0; r < vtme::MapRows; ++r) {
            grid.SetCell(c, r, base + vtme::CellIndex(c, r));
        }
    }
    return grid;
}

vtme::MapGrid Filled(int32_t value)
{
    vtme::MapGrid grid;
    grid.FillMap(value);
    return grid;
}

bool OnTmpfs(const std::string &folder)
{
    struct statfs info
    {
    };
    // A folder statfs() cannot examine counts as not on tmpfs.
    return ::statfs(folder.c_str(), &info) == 0 && info.f_type == TMPFS_MAGIC;
}

int OpenDescriptors()
{
    int count = 0;
    if (DIR *dir = ::opendir("/proc/self/fd")) {
        while (const dirent *entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') {
                ++count;
            }
        }
        ::closedir(dir);
    }
    // With 0, 1 and 2 open, opendir adds 3, so 4 - 1 gives 3; -1 means the folder could not be
    // opened.
    return count - 1; // the folder's own descriptor
}

} // namespace faultkit
