#pragma once

#include <QImage>
#include <QString>

namespace vtme::art {

// The 88 x 31 site banner: a smiley at a computer, the slogan, the site name;
// at `scale` 2 or 3 for screens of those pixel ratios.
QImage DrawBanner(const QString &siteName, int scale = 1);

} // namespace vtme::art
