#!/usr/bin/env python3
"""Lists what assistive technologies see of a program's shown windows through
AT-SPI: one line per focusable control, "role<TAB>name", and exits 1 when one of
them has no name or no role, 2 when the program is not on the bus in time.
With --focused, prints only the control that has the keyboard focus as the
program tells assistive technologies, and exits 3 when none has it.

Usage: atspi_tree.py [--focused] PROGRAM [SECONDS]"""

import sys
import time

import pyatspi


def find_application(name, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            application = desktop.getChildAtIndex(index)
            if application is not None and application.name == name:
                return application
        time.sleep(0.2)
    return None


def focusable_controls(node):
    """The focusable controls that show, depth first in the tree's order."""
    states = node.getState()
    if not states.contains(pyatspi.STATE_SHOWING) and node.getRole() not in (
            pyatspi.ROLE_APPLICATION, pyatspi.ROLE_FRAME, pyatspi.ROLE_WINDOW):
        return
    if states.contains(pyatspi.STATE_FOCUSABLE):
        yield node
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from focusable_controls(child)


def main():
    arguments = sys.argv[1:]
    focused_only = arguments[:1] == ["--focused"]
    if focused_only:
        arguments = arguments[1:]
    program = arguments[0]
    seconds = float(arguments[1]) if len(arguments) > 1 else 20
    application = find_application(program, seconds)
    if application is None:
        print(f"{program} is not on the accessibility bus", file=sys.stderr)
        return 2
    if focused_only:
        for control in focusable_controls(application):
            if control.getState().contains(pyatspi.STATE_FOCUSED):
                print(f"{control.getRoleName()}\t{(control.name or '').strip()}")
                return 0
        return 3
    faults = 0
    for control in focusable_controls(application):
        role = control.getRoleName()
        name = (control.name or "").strip()
        print(f"{role}\t{name}")
        if not name or role in ("", "unknown", "invalid"):
            faults += 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
