#pragma once

#include <QImage>

namespace vtme::art {

// The five 23 x 24 tool bar icons, transparent around their drawing, at
// `scale` 1, 2 or 3 (46 x 48, 69 x 72 for screens of those pixel ratios).
QImage drawNewIcon(int scale = 1);
QImage drawOpenIcon(int scale = 1);
QImage drawSaveIcon(int scale = 1);
QImage drawRefreshIcon(int scale = 1);
QImage drawGridIcon(int scale = 1);

} // namespace vtme::art
