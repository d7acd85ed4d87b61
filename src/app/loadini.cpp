#include "app/mainfrm.h"
#include "io/editorerror.h"
#include "io/paths.h"
#include "settings/settingsfile.h"

#include <QToolBar>
#include <QToolButton>

#include <string>
#include <string_view>

namespace vtme {

namespace {

// The code that, given as banner=, hides the site band; set by the build.
constexpr std::string_view BannerCode = VTME_BANNER_CODE;

} // namespace

void TfrmMain::LoadIni()
{
    Settings settings;
    const auto apply = [this, &settings] {
        GridColor = settings.gridColor;
        // setChecked emits toggled only; the Grid command listens to clicked.
        tbbGrid->setChecked(settings.gridOn);
        if (settings.hideSiteBand) {
            tbrSite->hide();
        }
    };

    try {
        // Beside the running executable, never the working folder.
        const std::string folder = ProgramFolder();
        if (folder.empty()) {
            throw EditorError("File not found");
        }
        // Regular files only: a folder or FIFO is refused.
        ReadSettingsFile(folder + "vtme.ini", BannerCode, settings);
    } catch (...) {
        // The lines before the failing one keep their effect.
        apply();
        throw;
    }
    apply();
}

} // namespace vtme
