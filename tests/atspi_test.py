#!/usr/bin/python3
"""The windows as a screen reader finds them, over the desktop's accessibility bus (AT-SPI).

Run by atspi_test.sh inside a virtual display and a private session bus:

    atspi_test.py KUVERO-MUISTIO KUVERO-PALVELUT

It starts the accessibility bus, opens a small Windows-1252 file in the editor and walks the
editor's window: a frame named by its title, no hidden control in it, every box named, the
document's text and caret as the file and the status line say, an edit through the reader
marking the document changed, the Poistu button asking before it closes, and the window fitting
itself to a screen whose free area shrinks. Then it opens
dialogs of the services window and looks at them the same way. Every wait has its limit.

Exit status: 0 when every check holds, 1 when one does not, 77 when the accessibility bus
cannot start here at all (the reason is printed).
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
FAILED = []


def say(text):
    print(text, flush=True)


def skip(why):
    say(f"SKIP: {why}")
    sys.exit(SKIP)


def check(ok, what, detail=""):
    if ok:
        say(f"ok    {what}")
    else:
        FAILED.append(what)
        say(f"FAIL  {what}" + (f": {detail}" if detail else ""))
    return ok


def wait_for(probe, seconds=20.0, step=0.1):
    """The first true answer of probe within the time, else None. A probe that raises (an
    object that went away meanwhile) counts as not yet."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            value = probe()
        except Exception:  # noqa: BLE001 - the tree changes under us
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(step)


# ---- the accessibility bus ----

LAUNCHERS = ["/usr/libexec/at-spi-bus-launcher", "/usr/lib/at-spi2-core/at-spi-bus-launcher"]


def start_bus():
    """Starts the accessibility bus of this session; its registry starts on the first call."""
    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        skip("no session bus (run under dbus-run-session)")
    if not os.environ.get("DISPLAY"):
        skip("no display (run under xvfb-run)")
    launcher = next((p for p in LAUNCHERS if os.access(p, os.X_OK)), None)
    if not launcher:
        skip("at-spi-bus-launcher is not installed (Debian: at-spi2-core)")
    bus = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)

    def address():
        r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                            "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                           capture_output=True, text=True, timeout=5)
        return r.returncode == 0 and "unix:" in r.stdout

    if not wait_for(address, 15):
        bus.kill()
        skip("the accessibility bus did not start (org.a11y.Bus.GetAddress unanswered)")
    return bus


def import_atspi():
    try:
        import pyatspi  # noqa: PLC0415 - only once the bus is up
    except ImportError as e:
        skip(f"pyatspi is not installed for /usr/bin/python3 ({e}; Debian: python3-pyatspi)")
    # A reader's call waits at most this long for an answer: pressing a menu item that opens
    # a modal window answers only when the window closes.
    pyatspi.setTimeout(3000, 3000)
    return pyatspi


# ---- the tree ----

def role(acc):
    return acc.getRoleName()


def children(acc):
    out = []
    for i in range(acc.childCount):
        c = acc.getChildAtIndex(i)
        if c is not None:
            out.append(c)
    return out


def walk(acc, depth=0, limit=14):
    """Every node under acc, acc first, as (accessible, role, name)."""
    nodes = [(acc, role(acc), acc.name or "")]
    if depth < limit:
        for c in children(acc):
            try:
                nodes.extend(walk(c, depth + 1, limit))
            except Exception:  # noqa: BLE001 - a node that went away meanwhile
                pass
    return nodes


def app_named(pyatspi, name):
    desktop = pyatspi.Registry.getDesktop(0)
    for a in children(desktop):
        if a.name == name:
            return a
    return None


def top_level(pyatspi, app_name, predicate):
    app = app_named(pyatspi, app_name)
    if app is None:
        return None
    for w in children(app):
        if predicate(w):
            return w
    return None


def find(nodes, want_role=None, name=None, name_prefix=None):
    for acc, r, n in nodes:
        if want_role is not None and r != want_role:
            continue
        if name is not None and n != name:
            continue
        if name_prefix is not None and not n.startswith(name_prefix):
            continue
        return acc
    return None


def do_named_action(acc, names):
    """Runs the first of the actions called by one of names; the names it has otherwise."""
    action = acc.queryAction()
    have = [action.getName(i) for i in range(action.nActions)]
    for i, n in enumerate(have):
        if n.lower() in names:
            try:
                action.doAction(i)
            except Exception:  # noqa: BLE001 - a modal window keeps the answer back
                pass
            return None
    return have


def press(acc):
    return do_named_action(acc, ("press", "click"))


BOX_ROLES = ("text", "entry", "combo box", "password text")


def check_window(nodes, what, hidden_names):
    """No hidden control is there, every box is named."""
    exposed = [n for _, _, n in nodes if n in hidden_names]
    check(not exposed, f"{what}: no hidden control is exposed", f"found {exposed}")
    unnamed = [r for _, r, n in nodes if r in BOX_ROLES and not n.strip()]
    check(not unnamed, f"{what}: every text box and combo box has a name", f"unnamed: {unnamed}")


# ---- the programs ----

def start(program, args, home):
    env = dict(os.environ, HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
               XDG_RUNTIME_DIR=os.path.join(home, "run"), LANG="fi_FI.UTF-8")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return subprocess.Popen([program] + args, env=env, cwd=home, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


def stop(proc):
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(10)


# ---- the editor ----

FILE_BYTES = b"Ensimm\xe4inen rivi\r\nK\xf6ysi maksaa 5 \x80\r\nloppu"
FILE_TEXT = "Ensimmäinen rivi\nKöysi maksaa 5 €\nloppu"
HIDDEN = {"lblMonistettu", "lblTd", "lblAsetaFocusTextBoxiin", "lblExecute", "End"}
CHANGED = " (tallettamattomia muutoksia)"


def caret_of_status(status, text):
    """The caret's offset in text by the status line's "Rivi R/N, Sarake C"."""
    m = re.search(r"Rivi (\d+)/\d+, Sarake (\d+)", status)
    if not m:
        return None
    line, column = int(m.group(1)), int(m.group(2))
    lines = text.split("\n")
    return sum(len(x) + 1 for x in lines[:line - 1]) + column - 1


def editor_checks(pyatspi, program, home):
    path = os.path.join(home, "muistio.txt")
    with open(path, "wb") as f:
        f.write(FILE_BYTES)
    proc = start(program, [path], home)
    try:
        title = "muistio.txt - Kuvero Ruzarir"
        window = wait_for(lambda: top_level(pyatspi, "kuvero-muistio", lambda w: w.name == title), 30)
        if not check(window is not None, "the editor's window is on the accessibility bus",
                     f"no window named {title!r}"):
            return
        check(role(window) == "frame", "the editor's window is a frame", role(window))
        nodes = walk(window)
        # The hidden message label lblTd holds the file's path as its caption.
        check_window(nodes, "the editor", HIDDEN | {path})
        check(find(nodes, "push button", "End") is None, "the editor: no End button to press")
        check(find(nodes, "text", "Etsi") is not None, "the editor: the search box is named Etsi")
        check(find(nodes, "text", "Korvaava") is not None, "the editor: the replacement box is named Korvaava")

        status = find(nodes, "label", name_prefix="Rivi ")
        check(status is not None, "the editor: the status line is a label read by its text")
        document = None
        for acc, r, _ in nodes:
            if r == "text" and acc.getState().contains(pyatspi.STATE_MULTI_LINE):
                document = acc
        if not check(document is not None, "the document is a multi-line text"):
            return
        try:
            text = document.queryText()
            shown = text.getText(0, -1)
            check(shown == FILE_TEXT, "the document reads as the file, its CR LF as line breaks",
                  f"{shown!r} != {FILE_TEXT!r}")
            if status is not None:
                want = caret_of_status(status.name, FILE_TEXT)
                check(text.caretOffset == want, "the document's caret is where the status line says",
                      f"{text.caretOffset} != {want} ({status.name!r})")
        except NotImplementedError as e:
            check(False, "the document has a text interface", str(e))
            return

        try:
            document.queryEditableText().insertText(0, "Uusi ", len("Uusi "))
        except NotImplementedError as e:
            check(False, "the document takes an edit through the reader", str(e))
            return
        changed = wait_for(lambda: CHANGED in (find(walk(window), "label", name_prefix="Rivi ").name or ""), 10)
        check(changed, "an edit through the reader marks the document changed")
        check(wait_for(lambda: document.queryText().getText(0, 5) == "Uusi ", 5),
              "the edit is in the document")

        # Poistu asks about the unsaved text; Peruuta keeps the window.
        leave = find(walk(window), "push button", "Poistu")
        if not check(leave is not None, "the editor has its Poistu button"):
            return
        missing = press(leave)
        check(missing is None, "Poistu can be pressed through the reader", f"actions: {missing}")
        question = wait_for(lambda: top_level(pyatspi, "kuvero-muistio",
                                              lambda w: w.name == "TALLENNETAANKO?"), 15)
        if not check(question is not None, "Poistu asks TALLENNETAANKO? instead of closing",
                     f"the program {'ended' if proc.poll() is not None else 'did not ask'}"):
            return
        check(role(question) in ("dialog", "alert"), "the question is a dialog", role(question))
        cancel = find(walk(question), "push button", "Peruuta")
        if not check(cancel is not None, "the question has its Peruuta button"):
            return
        press(cancel)
        gone = wait_for(lambda: top_level(pyatspi, "kuvero-muistio",
                                          lambda w: w.name == "TALLENNETAANKO?") is None, 15)
        check(gone, "Peruuta answers the question")
        check(proc.poll() is None and top_level(pyatspi, "kuvero-muistio", lambda w: w.name.endswith(title)),
              "the editor's window stays after Peruuta")

        # A panel taking the lower part of the screen (the desktop's free area shrinks): the
        # window fits itself to what is left.
        def bottom():
            x, y, w, h = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return y + h
        free = 500
        subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA",
                        f"0,0,1366,{free}"], check=True)
        check(wait_for(lambda: bottom() <= free, 10), "the editor fits a screen whose free area shrank",
              f"its lower edge at {bottom()}, the free area ends at {free}")
    finally:
        stop(proc)


# ---- the services window ----

def open_dialog(pyatspi, window, menu, item, title):
    """The dialog a menu item opens, chosen through the reader."""
    nodes = walk(window)
    top = find(nodes, "menu item", menu)
    if not check(top is not None, f"the services window has the menu {menu}"):
        return None
    entry = find(walk(top), "menu item", item)
    if not check(entry is not None, f"the menu {menu} has {item}"):
        return None
    missing = press(entry)
    check(missing is None, f"{item} can be chosen through the reader", f"actions: {missing}")
    return wait_for(lambda: top_level(pyatspi, "kuvero-palvelut", lambda w: w.name == title), 15)


def dialog_checks(pyatspi, dialog, what, named_box):
    title = dialog.name
    check(role(dialog) == "dialog", f"{what} is a dialog", role(dialog))
    nodes = walk(dialog)
    check_window(nodes, what, {"End", "fe_pilvi(0)", "fe_pilvi(2)"})
    if named_box:
        check(any(r in BOX_ROLES and n == named_box for _, r, n in nodes),
              f"{what}: its box is named {named_box!r} by its label")
    cancel = find(nodes, "push button", "Peruuta")
    if check(cancel is not None, f"{what} has its Peruuta button"):
        press(cancel)
        gone = wait_for(lambda: top_level(pyatspi, "kuvero-palvelut", lambda w: w.name == title) is None, 10)
        check(gone, f"Peruuta closes {what}")


def services_checks(pyatspi, program, home):
    proc = start(program, [], home)
    try:
        window = wait_for(lambda: top_level(pyatspi, "kuvero-palvelut",
                                            lambda w: w.name.startswith("Kuvero palvelut")), 30)
        if not check(window is not None, "the services window is on the accessibility bus"):
            return
        check(role(window) == "frame", "the services window is a frame", role(window))
        check_window(walk(window), "the services window", {"End"})

        name_dialog = open_dialog(pyatspi, window, "Aikaleimat", "Työntekijän nimi...",
                                  "Aikaleiman työntekijännimen syöttäminen")
        if check(name_dialog is not None, "the employee name dialog opens"):
            dialog_checks(pyatspi, name_dialog, "the employee name dialog", "Tällä koneella työntekijän nimi on")
        drive_dialog = open_dialog(pyatspi, window, "Asetukset", "Käyttäjäkohtainen levyasema ja muistio...",
                                   "Määritä käyttäjäkohtainen levyasema")
        if check(drive_dialog is not None, "the user drive dialog opens"):
            dialog_checks(pyatspi, drive_dialog, "the user drive dialog", None)
    finally:
        stop(proc)


def main():
    if len(sys.argv) != 3:
        say(__doc__)
        return 2
    muistio, palvelut = (os.path.abspath(p) for p in sys.argv[1:])
    bus = start_bus()
    pyatspi = import_atspi()
    home = tempfile.mkdtemp(prefix="kuvero-atspi-")
    try:
        if wait_for(lambda: pyatspi.Registry.getDesktop(0) is not None, 10) is None:
            skip("the accessibility registry does not answer")
        editor_checks(pyatspi, muistio, home)
        services_checks(pyatspi, palvelut, home)
    finally:
        shutil.rmtree(home, ignore_errors=True)
        bus.send_signal(signal.SIGTERM)
        try:
            bus.wait(10)
        except subprocess.TimeoutExpired:
            bus.kill()
    if FAILED:
        say(f"{len(FAILED)} check(s) failed:")
        for f in FAILED:
            say(f"  {f}")
        return 1
    say("every check holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
