#!/usr/bin/env python3
"""What a screen reader sees of the wizard, read through AT-SPI as one reads it.

Finds the running wizard on the accessibility bus, checks that the source page's fields and its browse
button have names of their own, logs in through the fields' text, presses Next, and reads the review
list's rows: each names its record and its group, and its tick is a checkable state. Space on the current
row must be announced as a change of that state. Prints what it saw; exits 1 with the reason on the first
thing that is not as it should be.

Usage: atspi_check.py WIZARD_PID PAD_PATH USER PASSWORD WINDOW_TITLE
"""

import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 60
wizard_pid = 0


def fail(reason):
    print("FAIL: " + reason, flush=True)
    sys.exit(1)


def wizard_running():
    """Whether the wizard still runs: an ended one stays a zombie until the script that started it waits."""
    try:
        with open("/proc/%d/stat" % wizard_pid) as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def wait_for(what, find, seconds=TIMEOUT):
    """Asks `find` again until it answers, failing after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # an object that went away while it was read
            found = None
        if found:
            return found
        if not wizard_running():
            fail("the wizard ended while waiting for " + what)
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.1)


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def descendants(root, predicate):
    return list(pyatspi.utils.findAllDescendants(root, predicate))


def the_app():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == "Velloran":
            return app
    return None


def the_window(app, title):
    for window in app:
        if window is not None and window.name == title:
            return window
    return None


def press(acc):
    action = acc.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() in ("press", "click"):
            action.doAction(i)
            return
    fail('"%s" offers no press' % acc.name)


def describe(acc):
    return '%s "%s"' % (acc.getRoleName(), acc.name)


def main():
    global wizard_pid
    wizard_pid = int(sys.argv[1])
    pad, user, password, title = sys.argv[2:6]
    app = wait_for("the wizard on the accessibility bus", the_app)
    window = wait_for("its main window", lambda: the_window(app, title))
    print("application: %s, window: %s" % (app.name, describe(window)))
    if window.getRole() != pyatspi.ROLE_FRAME:
        fail("the main window is no window to a reader")

    # The source page: the login fields and the browse button, each by the name it has.
    login = wait_for(
        "the login group",
        lambda: pyatspi.utils.findDescendant(
            window, lambda a: a.getRole() == pyatspi.ROLE_PANEL and "Login Information" in a.name
        ),
    )
    fields = descendants(
        login, lambda a: a.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT)
    )
    for field in fields:
        print("login field: " + describe(field))
    names = [field.name for field in fields]
    if sorted(names) != sorted(["PAD:", "User:", "Password:"]):
        fail("the login fields are named %s, not PAD:, User: and Password:" % names)
    by_name = {field.name: field for field in fields}
    if by_name["Password:"].getRole() != pyatspi.ROLE_PASSWORD_TEXT:
        fail("the password field is not a password field")
    buttons = descendants(login, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON)
    for button in buttons:
        print("login button: " + describe(button))
        if button.name.strip(". ") == "":
            fail("a button of the login is named %r" % button.name)
    if "Browse" not in [button.name for button in buttons]:
        fail("no Browse button")

    for name, text in (("PAD:", pad), ("User:", user), ("Password:", password)):
        by_name[name].queryEditableText().setTextContents(text)
    next_button = pyatspi.utils.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_PUSH_BUTTON and a.name == "Next" and showing(a)
    )
    if next_button is None:
        fail('no button named "Next"')
    print("pressing " + describe(next_button))
    press(next_button)

    # The review page: the contacts' list and its rows, read as a reader reads them.
    def contacts_list():
        tree = pyatspi.utils.findDescendant(
            window, lambda a: a.getRole() in (pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE) and a.name == "Contacts"
        )
        return tree if tree is not None and showing(tree) and tree.queryTable().nRows > 0 else None

    tree = wait_for("the review list of the contacts", contacts_list)
    table = tree.queryTable()
    print("review list: %s, %d rows" % (describe(tree), table.nRows))
    # Some versions of Qt's bridge tell no object checkable, a check box neither: then a row's tick is told
    # by its checked state alone.
    case_box = pyatspi.utils.findDescendant(
        window, lambda a: a.getRole() == pyatspi.ROLE_CHECK_BOX and a.name.startswith("Case sensitive")
    )
    if case_box is None:
        fail("no case box on the review page")
    bridge_tells_checkable = states(case_box).contains(pyatspi.STATE_CHECKABLE)
    if not bridge_tells_checkable:
        print("note: this Qt tells no object checkable, not even a check box")
    duplicates = 0
    for row in range(table.nRows):
        cell = table.getAccessibleAt(row, 0)
        state = states(cell)
        ticks = [word for word, flag in (("checkable", pyatspi.STATE_CHECKABLE), ("checked", pyatspi.STATE_CHECKED))
                 if state.contains(flag)]
        if row < 6:
            print('  row %d: "%s" [%s]' % (row + 1, cell.name, ", ".join(ticks)))
        if bridge_tells_checkable and "checkable" not in ticks:
            fail("row %d has no tick a reader can tell" % (row + 1))
        if ", " not in cell.name or cell.name.split(", ")[0] == "":
            fail("row %d does not name its record and group: %r" % (row + 1, cell.name))
        if ", duplicate of " in cell.name and "checked" in ticks:
            duplicates += 1
    if duplicates == 0:
        fail("no ticked row names the record it duplicates")

    # Space on the current row: the reader hears the row's new state.
    first = table.getAccessibleAt(0, 0)
    was_checked = states(first).contains(pyatspi.STATE_CHECKED)
    heard = []
    loop_ended = []

    def on_checked(event):
        heard.append((event.source.name, event.detail1))
        pyatspi.Registry.stop()

    def give_up():
        loop_ended.append(True)
        pyatspi.Registry.stop()
        return False

    def press_space():
        subprocess.Popen(["xdotool", "search", "--name", "^" + title, "windowfocus", "--sync", "key", "space"])
        return False

    pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
    GLib.timeout_add(100, press_space)
    GLib.timeout_add(20000, give_up)
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(on_checked, "object:state-changed:checked")
    if not heard:
        fail("Space on the current row was not announced")
    print('Space on row 1: heard "%s" %s' % (heard[0][0], "checked" if heard[0][1] else "unchecked"))
    if bool(heard[0][1]) == was_checked:
        fail("the announced state is the one before")
    if states(first).contains(pyatspi.STATE_CHECKED) == was_checked:
        fail("the row's state did not change")
    print("OK")


if __name__ == "__main__":
    main()
