#pragma once

#include "render/pictureoptions.h"

namespace vtme::render {

struct Options;

// The picture options after the settings file, if one is named: its grid=
// and gridcolor= lines as the editor reads them, then the command line's.
// Throws FileError naming the settings file.
PictureOptions ResolvePicture(const Options &options);

} // namespace vtme::render
