#include "render/systempalette.h"

#include <QGuiApplication>

#include <memory>

namespace vtme::render {

const QPalette &SystemPalette()
{
    static const QPalette Palette = [] {
        if (QGuiApplication::instance() == nullptr) {
            // Kept for the rest of the run: the application holds argc and argv.
            static int argc = 3;
            static char name[] = "vtme-render";
            static char option[] = "-platform";
            static char platform[] = "offscreen";
            static char *argv[] = {name, option, platform, nullptr};
            // Start-up remarks of the platform (a missing XDG_RUNTIME_DIR, say)
            // would only clutter the tool's own messages.
            const QtMessageHandler previous = qInstallMessageHandler(
                [](QtMsgType, const QMessageLogContext &, const QString &) {});
            static const auto App = std::make_unique<QGuiApplication>(argc, argv);
            qInstallMessageHandler(previous);
        }
        return QGuiApplication::palette();
    }();
    return Palette;
}

} // namespace vtme::render
