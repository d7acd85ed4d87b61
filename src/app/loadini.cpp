#include "editorerror.h"
#include "inisettings.h"
#include "inputfile.h"
#include "mainfrm.h"

#include <QToolBar>
#include <QToolButton>

#include <cerrno>
#include <climits>
#include <new>
#include <stdexcept>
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
    IniEffects effects;
    const auto apply = [this, &effects] {
        if (effects.gridColor) {
            GridColor = *effects.gridColor;
        }
        if (effects.gridOn) {
            // setChecked emits toggled only; the Grid command listens to clicked.
            tbbGrid->setChecked(*effects.gridOn);
        }
        if (effects.hideSiteBand) {
            tbrSite->hide();
        }
    };

    try {
        // Beside the running executable, never the working folder.
        const std::string folder = ExecutableFolder();
        if (folder.empty()) {
            throw EditorError("File not found");
        }
        InputFile file(folder + "vtme.ini"); // regular files only: a folder or FIFO is refused
        TextReader reader(file);
        ReadIni(reader, BannerCode, effects);
        file.close();
    } catch (const std::bad_alloc &) {
        // Memory running out is a failure of the system like any other.
        apply();
        throw EditorError("I/O error " + std::to_string(ENOMEM));
    } catch (const std::length_error &) {
        apply();
        throw EditorError("I/O error " + std::to_string(ENOMEM));
    } catch (...) {
        // The lines before the failing one keep their effect.
        apply();
        throw;
    }
    apply();
}

} // namespace vtme
