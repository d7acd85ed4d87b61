// Prints a digest of what a rectangle of an X window shows, so that the
// end-to-end script can wait until the picture there changes.
//
// Usage: e2e_probe <window id> <x> <y> <width> <height>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: e2e_probe <window id> <x> <y> <width> <height>\n");
        return 2;
    }
    bool ok = true;
    const WId window = args[1].toULongLong(&ok, 0);
    int numbers[4] = {};
    for (int i = 0; ok && i < 4; ++i) {
        numbers[i] = args[i + 2].toInt(&ok);
    }
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) {
        std::fprintf(stderr, "e2e_probe: bad arguments or no screen\n");
        return 2;
    }
    const QImage shown = screen->grabWindow(window, numbers[0], numbers[1], numbers[2], numbers[3])
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (shown.isNull()) {
        std::fprintf(stderr, "e2e_probe: nothing to grab\n");
        return 1;
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int y = 0; y < shown.height(); ++y) {
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(shown.constScanLine(y)),
                                    shown.width() * 4));
    }
    std::printf("%s\n", hash.result().toHex().constData());
    return 0;
}
