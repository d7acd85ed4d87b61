#pragma once

namespace vtme {

// Puts a guard in front of Qt's AT-SPI bridge on the AT-SPI bus, once the
// bridge has come on: a call the bridge would take unchecked is answered with
// a D-Bus error instead of reaching it. Qt 6.4's bridge ends the program on
// Properties.GetAll (it reads a second argument that call does not have), on
// Value.SetCurrentValue as a method (it reads the arguments of a property
// Set), on an interface asked for on an object that does not offer it (Table
// on a cell), on a Table call about a row, column or cell index outside the
// table (through any of Qt's tables: the map, the file dialog's views), and
// on any method whose arguments are missing or of another type than its
// introspection declares; and it takes minutes over a Text call with an
// offset far outside the text, which is refused too. Every other call goes to the bridge as it
// came. Call once the application object exists; later calls do nothing.
void InstallAtSpiGuard();

} // namespace vtme
