#!/usr/bin/python3
"""Waits until the note list of a running program shows an item, reading it through the
accessibility bus as a screen reader would.
Usage: list_items.py APP_NAME ITEM TIMEOUT_SECONDS
Exit code 0 once ITEM is listed; 1 with the items last seen when the time is up."""
import sys
import time

import pyatspi


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and (app.name or "").lower() == name.lower():
            return app
    return None


def walk(acc):
    yield acc
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def listed_items(app):
    # The note list is the one list that is not a combo box's drop-down.
    for acc in walk(app):
        if acc.getRoleName() == "list" and (acc.parent is None or acc.parent.getRoleName() != "combo box"):
            return [acc.getChildAtIndex(i).name for i in range(acc.childCount)]
    return None


def main():
    name, item, timeout = sys.argv[1], sys.argv[2], float(sys.argv[3])
    deadline = time.monotonic() + timeout
    seen = None
    while True:
        try:
            app = find_app(name)
            seen = listed_items(app) if app is not None else None
        except Exception as e:  # the program may still be building its window
            seen = "unreadable: %s" % e
        if isinstance(seen, list) and item in seen:
            return 0
        if time.monotonic() >= deadline:
            print("no item %r in the list of %s; seen: %r" % (item, name, seen))
            return 1
        time.sleep(0.2)


if __name__ == "__main__":
    sys.exit(main())
