/*
 * Combines two sources of picture options: the command line's values win, and the settings file
 * supplies grid and grid color only where the command line gave none.
 */
#include "render/picturesettings.h"

#include "render/options.h"
#include "render/report.h"
#include "settings/settingsfile.h"

namespace vtme::render {

PictureOptions ResolvePicture(const Options &options)
{
    PictureOptions picture = options.picture;
    if (!options.settingsFile) {
        return picture;
    }
    Settings settings;
    // No site band here: no banner code can matter.
    NamingFile(*options.settingsFile,
               [&] { ReadSettingsFile(*options.settingsFile, {}, settings); });
    if (!options.gridGiven) {
        picture.grid = settings.gridOn;
    }
    if (!options.gridColorGiven) {
        picture.gridColor = settings.gridColor;
    }
    // The scale stays as the options had it.
    return picture;
}

} // namespace vtme::render
