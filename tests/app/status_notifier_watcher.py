#!/usr/bin/python3
"""A stand-in for the desktop's StatusNotifier watcher and host on the session bus.

Items register with it as with a desktop panel. It prints one JSON line per event on standard
output ({"ready": true} once it owns its name, {"registered": {...}} per item) and answers
commands given as JSON lines on standard input:
  {"describe": service}                    -> {"item": properties, "menu": [entries]}
  {"click": [service, label]}              -> {"clicked": label}   (the menu entry's click)
  {"secondary": service}                   -> {"secondary": service}
Errors answer {"error": text}.
"""

import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
MENU = "com.canonical.dbusmenu"


def say(record):
    print(json.dumps(record), flush=True)


def plain(value):
    """D-Bus values as JSON values."""
    if isinstance(value, (dbus.Boolean,)):
        return bool(value)
    if isinstance(value, (dbus.Int16, dbus.Int32, dbus.Int64, dbus.UInt16, dbus.UInt32,
                          dbus.UInt64, dbus.Byte)):
        return int(value)
    if isinstance(value, (dbus.String, dbus.ObjectPath)):
        return str(value)
    if isinstance(value, (dbus.Array, list)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Struct, tuple)):
        return [plain(v) for v in value]
    if isinstance(value, (dbus.Dictionary, dict)):
        return {str(k): plain(v) for k, v in value.items()}
    return value


class Watcher(dbus.service.Object):
    def __init__(self, bus):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.items = {}  # service name -> object path

    @dbus.service.method(WATCHER, in_signature="s", out_signature="", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        path = "/StatusNotifierItem"
        if service.startswith("/"):
            path, service = service, sender
        self.items[str(service)] = str(path)
        self.StatusNotifierItemRegistered(service + path)
        say({"registered": {"service": str(service), "path": str(path)}})

    @dbus.service.method(WATCHER, in_signature="s", out_signature="")
    def RegisterStatusNotifierHost(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, name):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, name):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierHostRegistered(self, name):
        pass

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.GetAll(interface)[name]

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(
                [s + p for s, p in self.items.items()], signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(True),
            "ProtocolVersion": dbus.Int32(0),
        }

    def item(self, service):
        return self.bus.get_object(service, self.items[service])

    def describe(self, service):
        item = self.item(service)
        properties = plain(item.GetAll(ITEM, dbus_interface=dbus.PROPERTIES_IFACE))
        menu = self.bus.get_object(service, properties["Menu"])
        _, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface=MENU)
        entries = []
        for child in layout[2]:
            child_id, child_properties, _ = child
            child_properties = plain(child_properties)
            if not child_properties.get("visible", True):
                continue
            entries.append({
                "id": int(child_id),
                "type": child_properties.get("type", "standard"),
                "label": child_properties.get("label", ""),
                "enabled": child_properties.get("enabled", True),
            })
        return {"item": properties, "menu": entries}

    def click(self, service, label):
        described = self.describe(service)
        entry = next(e for e in described["menu"] if e["label"] == label)
        menu = self.bus.get_object(service, described["item"]["Menu"])
        menu.Event(dbus.Int32(entry["id"]), "clicked", dbus.Int32(0, variant_level=1),
                   dbus.UInt32(0), dbus_interface=MENU, ignore_reply=True)

    def secondary(self, service):
        self.item(service).SecondaryActivate(dbus.Int32(0), dbus.Int32(0), dbus_interface=ITEM,
                                             ignore_reply=True)


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus)
    name = dbus.service.BusName(WATCHER, bus, do_not_queue=True)
    loop = GLib.MainLoop()

    def command(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        try:
            request = json.loads(line)
            if "describe" in request:
                say(watcher.describe(request["describe"]))
            elif "click" in request:
                service, label = request["click"]
                watcher.click(service, label)
                say({"clicked": label})
            elif "secondary" in request:
                watcher.secondary(request["secondary"])
                say({"secondary": request["secondary"]})
        except Exception as error:  # every failure is an answer, never the end of the watcher
            say({"error": repr(error)})
        return True

    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, command)
    say({"ready": name.get_name()})
    loop.run()


if __name__ == "__main__":
    main()
