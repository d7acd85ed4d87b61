#pragma once

#include <QImage>
#include <QString>

namespace vtme {

// Reads one picture of the embedded art (or Qt's own), which is always PNG.
// The format is named and detection is off: detection would load every image
// plugin Qt has (SVG with its library among them) at start-up, just to ask
// each one whether it reads PNG first. A missing or broken file gives a null
// image.
QImage ReadArtPng(const QString &path);

} // namespace vtme
