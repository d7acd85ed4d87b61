#include "picturesettings.h"

#include "inisettings.h"
#include "inputfile.h"
#include "options.h"
#include "report.h"
#include "textreader.h"

namespace vtme::render {

PictureOptions ResolvePicture(const Options &options)
{
    PictureOptions picture = options.picture;
    if (!options.settingsFile) {
        return picture;
    }
    IniEffects effects;
    NamingFile(*options.settingsFile, [&] {
        InputFile file(*options.settingsFile);
        TextReader reader(file);
        // No site band here: no banner code can matter.
        ReadIni(reader, {}, effects);
        file.close();
    });
    if (!options.gridGiven) {
        picture.grid = effects.gridOn.value_or(true); // the window's grid button starts down
    }
    if (!options.gridColorGiven) {
        picture.gridColor = effects.gridColor.value_or(0);
    }
    return picture;
}

} // namespace vtme::render
