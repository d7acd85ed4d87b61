/*
 * Reads a settings file into a separate set of effects, then copies over only those the file set,
 * so the others keep the caller's values.
 */
#include "settings/settingsfile.h"

#include "io/fileerrors.h"
#include "io/inputfile.h"
#include "io/textreader.h"
#include "settings/inisettings.h"

namespace vtme {

void ReadSettingsFile(const std::string &path, std::string_view bannerCode, Settings &settings)
{
    IniEffects effects;
    const auto apply = [&] {
        if (effects.gridColor) {
            settings.gridColor = *effects.gridColor;
        }
        if (effects.gridOn) {
            settings.gridOn = *effects.gridOn;
        }
        if (effects.hideSiteBand) {
            settings.hideSiteBand = true;
        }
    };
    try {
        MemoryFailureAsIoError([&] {
            InputFile file(path);
            TextReader reader(file);
            ReadIni(reader, bannerCode, effects);
            file.close();
        });
    } catch (...) {
        // Lines read before the failure still count, so they are copied before the error goes on.
        apply();
        throw;
    }
    apply();
}

} // namespace vtme
