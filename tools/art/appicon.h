#pragma once

#include <QImage>

namespace vtme::art {

// The application icon at `size` x `size` (32, 48, 256): a page with a folded
// corner, a grey selection frame with handles, a blue pencil drawing a line.
QImage drawAppIcon(int size);

} // namespace vtme::art
