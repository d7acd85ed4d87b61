#pragma once

#include <QImage>

namespace vtme::art {

// The five 23 x 24 tool bar icons, transparent around their drawing, at
// `scale` 1, 2 or 3 (46 x 48, 69 x 72 for screens of those pixel ratios).
QImage DrawNewIcon(int scale = 1);
QImage DrawOpenIcon(int scale = 1);
QImage DrawSaveIcon(int scale = 1);
QImage DrawRefreshIcon(int scale = 1);
QImage DrawGridIcon(int scale = 1);

} // namespace vtme::art
