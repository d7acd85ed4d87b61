#include "editorerror.h"
#include "mainfrm.h"
#include "settingsfile.h"

#include <QToolBar>
#include <QToolButton>

#include <climits>
#include <string>
#include <string_view>
#include <unistd.h>

namespace vtme {

namespace {

// The code that, given as banner=, hides the site band; set by the build.
constexpr std::string_view BannerCode = VTME_BANNER_CODE;

// The folder of the running executable, as the raw bytes the kernel holds for
// it, so that a folder name that is no valid UTF-8 is still found; links are
// resolved. Empty where the system does not tell.
std::string ExecutableFolder()
{
    std::string path(PATH_MAX, '\0');
    for (;;) {
        const ssize_t size = ::readlink("/proc/self/exe", path.data(), path.size());
        if (size < 0) {
            return {};
        }
        if (static_cast<std::size_t>(size) < path.size()) {
            path.resize(static_cast<std::size_t>(size));
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.rfind('/') + 1);
}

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
        const std::string folder = ExecutableFolder();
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
