#pragma once

// Tools of the fault tests beside the shared file helpers: grids with known
// contents and the count of open descriptors.

#include "childrun.h"
#include "filekit.h"
#include "map/mapgrid.h"
#include "scratchdir.h"
#include "testmaps.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>

namespace faultkit {

// A grid with its own value in every cell, and one every cell of which is value.
vtme::MapGrid Numbered(int32_t base);
vtme::MapGrid Filled(int32_t value);

// Whether folder lies on a tmpfs: /dev/shm need not be one.
bool OnTmpfs(const std::string &folder);

// Open descriptors of this process, from /proc/self/fd.
int OpenDescriptors();

} // namespace faultkit
