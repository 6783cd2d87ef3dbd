#!/usr/bin/python3
# Firefox's accessibility tree as a screen reader reaches it on Linux, over
# AT-SPI (Debian's python3-gi and gir1.2-atspi-2.0), for lib/atspi.mjs: one
# JSON object a line on stdout, {"ready": true} once it listens, {"heard":
# ...} for each phrase a page's live region brings, {"tree": [...]} for each "tree"
# line read on stdin; {"error": ...} when it cannot start.
import json
import sys

try:
    import gi

    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi, GLib
except (ImportError, ValueError) as error:
    print(json.dumps({"error": f"no AT-SPI for python3 ({error}): Debian packages "
                               "python3-gi and gir1.2-atspi-2.0"}), flush=True)
    sys.exit(1)

kObject = "\ufffc"  # the character that stands for a child in its parent's text


def send(message):
    print(json.dumps(message), flush=True)


def attributes(node):
    try:
        return node.get_attributes() or {}
    except GLib.Error:
        return {}


def flat_text(node):
    """The node's text with each child's in the place of its object character."""
    try:
        text = Atspi.Text.get_text(node, 0, -1)
    except (GLib.Error, TypeError):
        text = ""
    if kObject not in text:
        return text
    pieces = text.split(kObject)
    out = pieces[0]
    for i, piece in enumerate(pieces[1:]):
        child = node.get_child_at_index(i) if i < node.get_child_count() else None
        out += (flat_text(child) if child else "") + piece
    return out


def in_page(node):
    """Whether the node is in a page (not in the browser's own window)."""
    while node:
        try:
            if node.get_role_name() == "document web":
                return True
            node = node.get_parent()
        except GLib.Error:
            return False
    return False


def heard(event):
    """A live region's change, as a screen reader reads it out: the text of a
    child added to it, or text inserted in it (not a child's object character);
    the browser's own live regions (its status line) are left out."""
    live = attributes(event.source).get("container-live")
    if not live or not in_page(event.source):
        return
    if event.type.startswith("object:children-changed:add"):
        child = event.any_data
        text = flat_text(child) if isinstance(child, Atspi.Accessible) else ""
    else:
        text = str(event.any_data or "").replace(kObject, "")
    if text:
        send({"heard": text, "live": live, "region": attributes(event.source).get("id", "")})


def tree():
    """Every node of the pages the applications on the bus show: role, name,
    id, live politeness and text, in document order, with its depth."""
    nodes = []

    def walk(node, depth, in_page):
        try:
            role = node.get_role_name()
        except GLib.Error:
            return
        in_page = in_page or role == "document web"
        if in_page:
            found = attributes(node)
            nodes.append({"depth": depth, "role": role, "name": node.get_name() or "",
                          "id": found.get("id", ""), "live": found.get("live", ""),
                          "text": flat_text(node)})
        for i in range(node.get_child_count()):
            child = node.get_child_at_index(i)
            if child:
                walk(child, depth + 1, in_page)

    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app:
            walk(app, 0, False)
    return nodes


def command(source, condition):
    if condition & (GLib.IO_HUP | GLib.IO_ERR):
        Atspi.event_quit()
        return False
    line = sys.stdin.readline()
    if not line:
        Atspi.event_quit()
        return False
    if line.strip() == "tree":
        send({"tree": tree()})
    return True


listener = Atspi.EventListener.new(heard)
for kind in ("object:children-changed:add", "object:text-changed:insert"):
    listener.register(kind)
GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP | GLib.IO_ERR, command)
send({"ready": True})
Atspi.event_main()
