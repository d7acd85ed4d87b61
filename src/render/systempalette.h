#pragma once

#include <QPalette>

namespace vtme::render {

// The toolkit's built-in palette, which the editor's window has on the
// offscreen platform. Without a running application one is started on the
// offscreen platform the first time (no display is needed); until a system
// color is asked for, none is started at all.
const QPalette &SystemPalette();

} // namespace vtme::render
