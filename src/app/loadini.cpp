#include "inisettings.h"
#include "inputfile.h"
#include "mainfrm.h"

#include <QCoreApplication>
#include <QFile>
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
    // Beside the running executable (links resolved), never the working folder.
    const std::string path =
        QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/vtme.ini"))
            .toStdString();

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

    InputFile file(path); // regular files only: a folder or FIFO is refused
    TextReader reader(file);
    try {
        ReadIni(reader, BannerCode, effects);
    } catch (...) {
        // The lines before the failing one keep their effect.
        apply();
        throw;
    }
    apply();
    file.close();
}

} // namespace vtme
