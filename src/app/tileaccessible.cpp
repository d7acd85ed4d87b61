/*
 * Answers screen reader queries from the live button, keeping no copy of its state, and turns a
 * press into the button's own click.
 */
#include "app/tileaccessible.h"

#include "app/tilebuttons.h"

namespace vtme {

TileButtonAccessible::TileButtonAccessible(TileButton *button)
    : QAccessibleWidget(button, QAccessible::RadioButton)
{}

TileButton *TileButtonAccessible::button() const
{
    // The downcast holds because the constructor takes nothing but a TileButton.
    return static_cast<TileButton *>(widget());
}

QAccessible::State TileButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    state.checked = button()->isChecked();
    return state;
}

QStringList TileButtonAccessible::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled()) {
        names << pressAction();
    }
    return names;
}

void TileButtonAccessible::doAction(const QString &actionName)
{
    // The button may have been disabled since actionNames() was asked, so that is tested again;
    // other names do nothing.
    if (actionName == pressAction() && widget()->isEnabled()) {
        button()->click();
    }
}

QStringList TileButtonAccessible::keyBindingsForAction(const QString & /*actionName*/) const
{
    return {}; // the editor has no keyboard operation
}

} // namespace vtme
