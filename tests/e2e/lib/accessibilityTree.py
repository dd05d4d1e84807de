# Walks the accessibility tree of one application on the AT-SPI bus, as a
# screen reader reads it, and prints it as JSON: the application's name and,
# for each object, its depth, role, name, the states a test asks about and
# the name of the window it lies in. Prints null while the application is
# not registered.
import json
import sys

import pyatspi

LIMIT = 5000  # objects; a runaway tree ends the walk rather than the test


def walk(application):
    nodes = []
    stack = [(application, 0, "")]
    while stack and len(nodes) < LIMIT:
        node, depth, window = stack.pop()
        try:
            role = node.getRoleName()
            name = node.name or ""
            states = node.getState()
            count = node.childCount
        except Exception:  # an object gone while it was being read
            continue
        if depth == 1:  # the application's children are its windows
            window = name
        nodes.append(
            {
                "depth": depth,
                "role": role,
                "name": name,
                "window": window,
                "focusable": states.contains(pyatspi.STATE_FOCUSABLE),
                "editable": states.contains(pyatspi.STATE_EDITABLE),
                "showing": states.contains(pyatspi.STATE_SHOWING),
            }
        )
        children = []
        for index in range(count):
            try:
                child = node.getChildAtIndex(index)
            except Exception:
                child = None
            if child is not None:
                children.append((child, depth + 1, window))
        stack.extend(reversed(children))
    return nodes


def main():
    wanted = sys.argv[1]
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        if application is not None and application.name == wanted:
            print(json.dumps({"application": application.name, "nodes": walk(application)}))
            return
    print("null")


main()
