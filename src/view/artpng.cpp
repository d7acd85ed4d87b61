/*
 * Hands the path to Qt's PNG decoder and returns the result.
 */
#include "view/artpng.h"

#include <QImageReader>

namespace vtme {

QImage ReadArtPng(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace vtme
