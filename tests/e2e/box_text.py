#!/usr/bin/python3
# Reads what a message box shows through the desktop's accessibility bus:
#   box_text.py TITLE_REGEX
# looks once for a dialog whose title matches (a fresh process each time, so
# nothing seen before is cached), then prints its title, each text
# it shows and each button, one per line ("title: ...", "text: ...",
# "button: ..."), a line break inside a text written as \n. Exits 1 when
# there is no such dialog yet.
import re
import sys

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def texts(node, found):
    try:
        role = node.get_role()
        name = node.get_name() or ""
    except Exception:
        return
    if role == Atspi.Role.LABEL and name:
        found.append(("text", name))
    elif role == Atspi.Role.PUSH_BUTTON:
        found.append(("button", name))
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None:
            texts(child, found)


def find_dialog(pattern):
    desktop = Atspi.get_desktop(0)
    for a in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(a)
        if app is None:
            continue
        for w in range(app.get_child_count()):
            window = app.get_child_at_index(w)
            try:
                if window is not None and re.search(pattern, window.get_name() or ""):
                    return window
            except Exception:
                continue
    return None


def main():
    dialog = find_dialog(sys.argv[1])
    if dialog is None:
        return 1
    found = []
    texts(dialog, found)
    if not any(kind == "button" for kind, _ in found):
        return 1
    print("title: " + dialog.get_name())
    for kind, value in found:
        print(kind + ": " + value.replace("\\", "\\\\").replace("\n", "\\n"))
    return 0


sys.exit(main())
