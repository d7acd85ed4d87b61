#pragma once

#include <QAccessibleWidget>

namespace vtme {

class TileButton;

// A palette button as a screen reader meets it: one radio button of the
// nineteen (the tile bars are one choice among nineteen tiles), the one down
// checked, which screen readers say as "selected". Its one action, Press, is
// a click (the button's click handler runs: all 19 up, this one down, CurTile
// set).
class TileButtonAccessible : public QAccessibleWidget
{
public:
    explicit TileButtonAccessible(TileButton *button);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    TileButton *button() const;
};

} // namespace vtme
