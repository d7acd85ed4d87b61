"""A client that listens for the object events a screen reader listens for,
as Orca does, so that Qt's AT-SPI bridge sends them out. Prints "listening"
once registered, then takes events until it is ended."""

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = ["object:property-change:accessible-name", "object:property-change:accessible-description",
          "object:state-changed:", "object:children-changed:", "object:text-changed:",
          "object:text-caret-moved", "object:value-changed", "object:selection-changed",
          "object:active-descendant-changed", "focus:", "window:activate", "window:deactivate"]
seen = [0]


def on_event(event):
    seen[0] += 1  # the bridge must send it; the client only takes it


Atspi.init()
listener = Atspi.EventListener.new(on_event)
for name in EVENTS:
    listener.register(name)
print("listening", flush=True)
GLib.MainLoop().run()
