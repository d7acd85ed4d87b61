"""Every AT-SPI call the editor's objects offer, with hostile arguments.

Any program on the session bus may ask the editor anything; none of it may end
the editor or make it name a place the map does not have. The calls go out as
raw D-Bus messages on the AT-SPI bus (no client library in between to check
the arguments first), to every object of the editor's tree and to each method
its introspection lists, with negative, past-the-end and 32-bit extreme values.
"""

import itertools
import xml.etree.ElementTree as ElementTree

from gi.repository import Gio, GLib

from editor_session import COLS, INT_MAX, INT_MIN, ROWS, fail

NULL_PATH = "/org/a11y/atspi/null"
ROOT_PATH = "/org/a11y/atspi/accessible/root"
CACHE_PATH = "/org/a11y/atspi/cache"  # the bridge's cache of the whole tree
ATSPI = "org.a11y.atspi."
# Values that meet every edge of the map's table and of a 32-bit int.
INTS = [0, -1, 1, 18, 19, 25, 26, 493, 494, INT_MAX, INT_MIN]
UINTS = [0, 1, 2, 5, 2**32 - 1]  # coordinate types, text boundaries, past them
DOUBLES = [0.0, -1.0, 1e308, -1e308, float("inf"), float("nan")]
STRINGS = ["", "Press", "no such thing", "\u00e9" * 300]
SAMPLES = {"i": INTS, "u": UINTS, "n": [0, -1, 2**15 - 1, -(2**15)],
           "q": [0, 2**16 - 1], "x": [0, -1, 2**63 - 1, -(2**63)], "t": [0, 2**64 - 1],
           "d": DOUBLES, "b": [False, True], "s": STRINGS, "o": [NULL_PATH, ROOT_PATH]}
CALL_MS = 5000  # an answer that takes longer than this is a hung editor


def a11y_bus():
    """The AT-SPI bus of this session, started if need be."""
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                None, GLib.VariantType("(s)"), 0, 10000, None).unpack()[0]
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
             | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


class Caller:
    def __init__(self, bus, name, alive):
        self.bus, self.name, self.alive = bus, name, alive
        self.calls = 0
        self.names = {}  # path: "role 'name'", for the messages

    def call(self, path, interface, method, signature, args):
        """The answer unpacked, or None for a D-Bus error (an invalid answer)."""
        self.calls += 1
        params = GLib.Variant("(" + signature + ")", tuple(args)) if signature else None
        try:
            reply = self.bus.call_sync(self.name, path, interface, method, params, None,
                                       Gio.DBusCallFlags.NO_AUTO_START, CALL_MS, None)
        except GLib.Error as error:
            ended = self.alive()
            if ended:
                fail("%s.%s%r on %s ended the editor: %s" % (interface, method, tuple(args),
                                                             self.what(path), ended))
            if error.matches(Gio.io_error_quark(), Gio.IOErrorEnum.TIMED_OUT):
                fail("%s.%s%r on %s got no answer in %d ms" % (interface, method, tuple(args),
                                                              self.what(path), CALL_MS))
            return None
        return reply.unpack()

    def what(self, path):
        return "%s (%s)" % (path, self.names.get(path, "?"))

    def accessible(self, path, method, signature="", args=()):
        return self.call(path, ATSPI + "Accessible", method, signature, args)

    def table(self, path, method, signature="", args=()):
        return self.call(path, ATSPI + "Table", method, signature, args)


def split_signature(signature):
    """The complete types of a D-Bus signature, one per argument."""
    types, i = [], 0
    while i < len(signature):
        start, depth = i, 0
        while True:
            ch = signature[i]
            i += 1
            if ch in "({":
                depth += 1
            elif ch in ")}":
                depth -= 1
            if depth == 0 and ch != "a":
                break
        types.append(signature[start:i])
    return types


def samples(kind):
    if kind in SAMPLES:
        return SAMPLES[kind]
    if kind.startswith("a"):
        return [[]] if not kind.startswith("a{") else [{}]
    if kind == "v":
        return [GLib.Variant("i", -1), GLib.Variant("s", "")]
    return None


def argument_sets(kinds):
    """All combinations for up to two arguments; beyond that each argument
    through its samples with the others at their first, then all at once."""
    pools = [samples(k) for k in kinds]
    if any(p is None for p in pools):
        return []
    if len(pools) <= 2:
        return list(itertools.product(*pools))
    sets = []
    for i, pool in enumerate(pools):
        for value in pool:
            sets.append(tuple(value if j == i else p[0] for j, p in enumerate(pools)))
    for k in range(max(len(p) for p in pools)):
        sets.append(tuple(p[k % len(p)] for p in pools))
    return sets


def methods_of(caller, path):
    """{interface: [(method, [argument types])]} of the AT-SPI interfaces at path."""
    xml = caller.call(path, "org.freedesktop.DBus.Introspectable", "Introspect", "", ())
    if xml is None:
        return {}
    found = {}
    for face in ElementTree.fromstring(xml[0]).findall("interface"):
        name = face.get("name")
        if not name.startswith(ATSPI):
            continue
        found[name] = [(m.get("name"), [a.get("type") for a in m.findall("arg")
                                        if a.get("direction", "in") == "in"])
                       for m in face.findall("method")]
        found[name + " properties"] = [p.get("name") for p in face.findall("property")]
    return found


def tree(caller, path, out, table_paths):
    """Every object below path; of a table only a few cells (all 494 would
    only repeat the same code), remembered in table_paths."""
    out.append(path)
    children = caller.accessible(path, "GetChildren")
    if children is None:
        return out
    role = caller.accessible(path, "GetRole")
    name = caller.call(path, "org.freedesktop.DBus.Properties", "Get", "ss",
                       (ATSPI + "Accessible", "Name"))
    caller.names[path] = "%s %r" % (role[0] if role else "?", name[0] if name else "?")
    kids = [p for _, p in children[0]]
    if role is not None and role[0] == 55:  # ATSPI_ROLE_TABLE
        table_paths.append(path)
        kids = kids[:2] + kids[-2:]
    for child in kids:
        if child != NULL_PATH:
            tree(caller, child, out, table_paths)
    return out


def storm(caller, path, faces):
    for face, methods in faces.items():
        if face.endswith(" properties"):
            interface = face[:-len(" properties")]
            caller.call(path, "org.freedesktop.DBus.Properties", "GetAll", "s", (interface,))
            for prop in methods:
                caller.call(path, "org.freedesktop.DBus.Properties", "Get", "ss",
                            (interface, prop))
            if interface == ATSPI + "Value":
                values = [GLib.Variant("d", v) for v in DOUBLES] + [GLib.Variant("s", "x"),
                                                                    GLib.Variant("i", -1)]
                for value in values:
                    caller.call(path, "org.freedesktop.DBus.Properties", "Set", "ssv",
                                (interface, "CurrentValue", value))
            # The property calls short of their arguments, or with others.
            for signature, args in (("", ()), ("s", (interface,)), ("i", (-1,)),
                                    ("ss", (interface, "NoSuchProperty")), ("ss", ("", ""))):
                for call in ("Get", "Set", "GetAll"):
                    caller.call(path, "org.freedesktop.DBus.Properties", call, signature, args)
            continue
        for method, kinds in methods:
            if face == ATSPI + "Action" and method == "DoAction":
                # Only actions that do not exist: a real one may open a modal dialog.
                count = caller.call(path, "org.freedesktop.DBus.Properties", "Get", "ss",
                                    (face, "NActions"))
                n = count[0] if count else 0
                sets = [(v,) for v in (-1, n, n + 1, INT_MAX, INT_MIN)]
            else:
                sets = argument_sets(kinds)
            for args in sets:
                caller.call(path, face, method, "".join(kinds), args)
                if face == ATSPI + "EditableText":
                    # A text box kept short: the file dialog looks up what it holds.
                    caller.call(path, face, "SetTextContents", "s", ("",))
            # Short of its arguments, or with a string or an int for each.
            caller.call(path, face, method, "", ())
            for wrong in (("s", ""), ("i", INT_MIN)):
                caller.call(path, face, method, wrong[0] * max(1, len(kinds)),
                            (wrong[1],) * max(1, len(kinds)))


def check_table_answers(caller, table):
    """Off the map the table names no place: empty or invalid answers only."""
    off = [(-1, 0), (0, -1), (-1, -1), (ROWS, 0), (0, COLS), (ROWS, COLS),
           (INT_MAX, INT_MAX), (INT_MIN, INT_MIN), (INT_MIN, 0), (0, INT_MAX)]
    for row, col in off:
        at = caller.table(table, "GetAccessibleAt", "ii", (row, col))
        if at is not None and at[0][1] != NULL_PATH:
            fail("GetAccessibleAt(%d, %d) answers the object %r" % (row, col, at[0]))
        index = caller.table(table, "GetIndexAt", "ii", (row, col))
        if index is not None and index[0] != -1:
            fail("GetIndexAt(%d, %d) answers %d" % (row, col, index[0]))
        for method in ("GetRowExtentAt", "GetColumnExtentAt"):
            extent = caller.table(table, method, "ii", (row, col))
            if extent is not None and extent[0] > 0:
                fail("%s(%d, %d) answers %d" % (method, row, col, extent[0]))
        selected = caller.table(table, "IsSelected", "ii", (row, col))
        if selected is not None and selected[0]:
            fail("IsSelected(%d, %d) answers true" % (row, col))
    for index in (-1, ROWS * COLS, ROWS * COLS + 1, INT_MAX, INT_MIN):
        for method in ("GetRowAtIndex", "GetColumnAtIndex"):
            at = caller.table(table, method, "i", (index,))
            if at is not None and at[0] != -1:
                fail("%s(%d) answers %d" % (method, index, at[0]))
        extents = caller.table(table, "GetRowColumnExtentsAtIndex", "i", (index,))
        if extents is not None and extents[0] and (extents[1], extents[2]) != (-1, -1):
            fail("GetRowColumnExtentsAtIndex(%d) answers %r" % (index, extents))
        child = caller.accessible(table, "GetChildAtIndex", "i", (index,))
        if child is not None and child[0][1] != NULL_PATH:
            fail("GetChildAtIndex(%d) answers the object %r" % (index, child[0]))
    for method, limit in (("GetRowDescription", ROWS), ("GetColumnDescription", COLS),
                          ("GetRowHeader", ROWS), ("GetColumnHeader", COLS)):
        for index in (-1, limit, INT_MAX, INT_MIN):
            said = caller.table(table, method, "i", (index,))
            if said is None:
                continue
            if method.endswith("Description") and said[0] != "":
                fail("%s(%d) answers %r" % (method, index, said[0]))
            if method.endswith("Header") and said[0][1] != NULL_PATH:
                fail("%s(%d) answers the object %r" % (method, index, said[0]))
    # The edges that do exist still answer: the guard hides nothing real.
    corner = caller.table(table, "GetRowColumnExtentsAtIndex", "i", (ROWS * COLS - 1,))
    if corner is None or tuple(corner[:5]) != (True, ROWS - 1, COLS - 1, 1, 1):
        fail("GetRowColumnExtentsAtIndex(493) answers %r" % (corner,))
    last = caller.table(table, "GetRowDescription", "i", (ROWS - 1,))
    if last is None or last[0] != "Row 18":
        fail("GetRowDescription(18) answers %r" % (last,))


def cross_calls(caller, path, every):
    """Each method of every interface seen anywhere, once, on this object,
    whether or not it offers that interface."""
    for face, methods in every.items():
        if face.endswith(" properties"):
            continue
        for method, kinds in methods:
            args = [samples(k)[0] if samples(k) else None for k in kinds]
            if None in args or (face == ATSPI + "Action" and method == "DoAction"):
                continue
            caller.call(path, face, method, "".join(kinds), args)


def run(caller, extra_paths=()):
    """Every call on every object of the application, then the calls of
    every interface on every object; fails on the first that ends or hangs
    the editor or names a place off the map. Answers the objects' paths."""
    tables = []
    paths = tree(caller, ROOT_PATH, [], tables)
    if not tables:
        fail("the editor's tree (%d objects) holds no table" % len(paths))
    for table in tables:
        check_table_answers(caller, table)
    every = {}
    for path in paths + list(extra_paths):
        faces = methods_of(caller, path)
        every.update(faces)
        storm(caller, path, faces)
    for path in paths:
        cross_calls(caller, path, every)
    for table in tables:
        check_table_answers(caller, table)
    if caller.accessible(ROOT_PATH, "GetChildren") is None or caller.alive():
        fail("the editor does not answer after the calls: %s" % caller.alive())
    return paths
