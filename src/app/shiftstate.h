#pragma once

#include <Qt>

namespace vtme {

// Modifier keys, held mouse buttons and the double-click flag of a mouse event.
struct ShiftState
{
    Qt::KeyboardModifiers keys;
    Qt::MouseButtons buttons;
    bool doubleClick = false;
};

} // namespace vtme
