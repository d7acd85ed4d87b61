#pragma once

#include <QImage>
#include <QString>

namespace vtme::art {

// The 88 x 31 site banner: a smiley at a computer, the slogan, the site name.
QImage drawBanner(const QString &siteName);

} // namespace vtme::art
