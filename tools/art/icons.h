#pragma once

#include <QImage>

namespace vtme::art {

// The five 23 x 24 tool bar icons, transparent around their drawing.
QImage drawNewIcon();
QImage drawOpenIcon();
QImage drawSaveIcon();
QImage drawRefreshIcon();
QImage drawGridIcon();

} // namespace vtme::art
