#!/usr/bin/python3
"""Walks Orvane's window as a screen reader does, over AT-SPI only.

Every control is found by its role and its name, as a screen reader user
hears them, and acted on through its AT-SPI action; what the action did is
read back over AT-SPI and from the window's own tree on its session bus
service. Started by screen_reader_test.sh, which provides the buses, the X
server and the sandbox's window.
"""

import argparse
import json
import os
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

APP_TITLE = "Sandbox — Orvane"
PRINTERS = ("Hallway printer", "Office laser", "Studio printer")


class WalkFailed(Exception):
    pass


def fresh(acc):
    # The window rebuilds its views whole; read what is there now, not what
    # the client library remembers.
    try:
        acc.clear_cache()
    except (AttributeError, GLib.Error):
        pass
    return acc


def children(acc):
    fresh(acc)
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is not None:
            yield child


def role_of(acc):
    return acc.getRoleName()


def describe(acc, depth=0, out=None):
    """The subtree as lines of "role 'name' [states]", for failure reports."""
    out = [] if out is None else out
    try:
        states = sorted(
            pyatspi.stateToString(s)
            for s in fresh(acc).getState().getStates()
            if s in (pyatspi.STATE_CHECKED, pyatspi.STATE_FOCUSABLE, pyatspi.STATE_SENSITIVE)
        )
        out.append("  " * depth + f"{role_of(acc)} {acc.name!r} {states}")
        for child in children(acc):
            describe(child, depth + 1, out)
    except GLib.Error as error:
        out.append("  " * depth + f"(gone: {error.message})")
    return out


def labelled_by(acc):
    """The names of the accessibles that label this one."""
    names = []
    for relation in fresh(acc).getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            names.extend(relation.getTarget(i).name for i in range(relation.getNTargets()))
    return names


def find_all(root, role, name=None):
    """Depth-first, in reading order: every accessible with this role (and name)."""
    found = []

    def walk(acc):
        try:
            if role_of(acc) == role and (name is None or acc.name == name):
                found.append(acc)
            for child in children(acc):
                walk(child)
        except GLib.Error:
            pass  # a widget of a view being replaced

    walk(root)
    return found


class Walk:
    def __init__(self, timeout):
        self.deadline = time.monotonic() + timeout
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        self.app = None
        self.frame = None
        # What appeared while the walk listened: (role, name, accessible).
        self.shown = []

    def heard(self, event):
        if not event.detail1:
            return
        try:
            self.shown.append((role_of(event.source), event.source.name, event.source))
        except GLib.Error:
            pass  # gone again before it was read

    def wait(self, what, probe, seconds=30):
        """Polls `probe` until it returns something true; fails naming `what`."""
        end = min(self.deadline, time.monotonic() + seconds)
        last_error = None
        while True:
            try:
                result = probe()
                if result:
                    return result
            except (GLib.Error, WalkFailed) as error:
                last_error = error
            if time.monotonic() > end:
                detail = f" ({last_error})" if last_error else ""
                tree = "\n".join(describe(self.frame)) if self.frame else "(no window)"
                raise WalkFailed(f"{what}{detail}; the window reads:\n{tree}")
            self.pump(0.2)

    @staticmethod
    def pump(seconds):
        """Waits, running the main context: events reach listeners only then."""
        pause = time.monotonic() + seconds
        context = GLib.MainContext.default()
        while time.monotonic() < pause:
            if not context.iteration(False):
                time.sleep(0.01)

    def one(self, role, name, within=None):
        """The single control of this role and name, waited for."""

        def probe():
            found = find_all(within or self.frame, role, name)
            if len(found) > 1:
                raise WalkFailed(f"{len(found)} {role}s named {name!r}")
            return found[0] if found else None

        return self.wait(f"no {role} named {name!r}", probe)

    def act(self, acc, *names):
        """Does the first of the named AT-SPI actions the control offers."""
        action = acc.queryAction()
        offered = [action.getName(i) for i in range(action.nActions)]
        for wanted in names:
            if wanted in offered:
                if not action.doAction(offered.index(wanted)):
                    raise WalkFailed(f"{acc.name!r}: {wanted} was refused")
                return
        raise WalkFailed(f"{role_of(acc)} {acc.name!r} offers {offered}, none of {names}")

    def press(self, role, name, within=None):
        self.act(self.one(role, name, within), "Press", "press", "click")

    def tree(self):
        """The view the window shows, as its session bus service tells it."""
        reply = self.bus.call_sync(
            "org.orvane.PrintScan",
            "/org/orvane/PrintScan",
            "org.orvane.PrintScan",
            "Tree",
            None,
            GLib.VariantType("(s)"),
            Gio.DBusCallFlags.NONE,
            5000,
            None,
        )
        return json.loads(reply.unpack()[0])

    # The walk, view by view.

    def find_window(self):
        def probe():
            desktop = pyatspi.Registry.getDesktop(0)
            for app in children(desktop):
                if app.name == "orvane":
                    for frame in children(app):
                        if role_of(frame) == "frame" and frame.name == APP_TITLE:
                            return app, frame
            return None

        self.app, self.frame = self.wait(
            f"no application 'orvane' with a frame {APP_TITLE!r}", probe, 40
        )

    def dashboard(self):
        # Each printer is a card: a group named by the printer, with the
        # button that opens it inside.
        for printer in PRINTERS:
            card = self.one("panel", printer)
            self.one("push button", "Open", within=card)
        buttons = ("Add printer", "Print a document", "Refresh", "Start scanning", "Check devices")
        for button in buttons:
            self.one("push button", button)

    def choose_document(self, path):
        self.press("push button", "Print a document")
        dialog = self.wait(
            "no file dialog to choose a document",
            lambda: next(iter(find_all(self.app, "dialog", "Choose a document to print")), None),
        )
        entry = self.one("text", "File name:", within=dialog)
        entry.queryEditableText().setTextContents(path)
        # The dialog moves into the document's folder and keeps its name.
        name = os.path.basename(path)
        self.wait(
            "the file name field did not take the document",
            lambda: entry.queryText().getText(0, -1) in (path, name),
        )
        self.press("push button", "Choose", within=dialog)

    def print_view(self):
        # The chosen document is a group of its own, named by the file, and
        # the back control says where it goes.
        self.one("panel", "letter.pdf")
        self.one("push button", "Back to Orvane")
        # Qt names a combo box on Linux by what it shows; what it is for is
        # the name of the card it sits in.
        printer_card = self.one("panel", "Printer")
        printer = self.wait(
            "no combo box in the printer card", lambda: find_all(printer_card, "combo box")
        )
        if len(printer) != 1:
            raise WalkFailed(f"{len(printer)} combo boxes in the printer card")
        printer = printer[0]
        choices = [item.name for item in find_all(printer, "list item")]
        if choices != [f"{p} (Ready)" for p in PRINTERS]:
            raise WalkFailed(f"the printer combo box offers {choices}")
        if printer.name not in choices:
            raise WalkFailed(f"the printer combo box shows {printer.name!r}, none of its choices")
        copies = self.one("spin button", "Number of copies")
        value = copies.queryValue()
        if (value.minimumValue, value.maximumValue, value.currentValue) != (1, 99, 1):
            raise WalkFailed(
                f"copies: {value.currentValue} in {value.minimumValue}..{value.maximumValue},"
                " not 1 in 1..99"
            )
        # The printer's own choices are drop-downs, each labelled by the text
        # before it ("Paper size"), which is what a screen reader says they
        # are for; the default printer offers paper sizes.
        options = self.one("panel", "Printing options")

        def labelled_choices():
            combos = find_all(options, "combo box")
            labels = [labelled_by(combo) for combo in combos]
            if any(not names for names in labels):
                raise WalkFailed(f"a drop-down without a label: {[c.name for c in combos]}")
            return [names[0] for names in labels] if ["Paper size"] in labels else None

        self.wait("no drop-down labelled 'Paper size' in the printing options", labelled_choices)

        both_sides = self.one("check box", "Print on both sides")
        if self.checked(both_sides):
            raise WalkFailed("'Print on both sides' starts checked")
        self.act(both_sides, "Toggle", "Press")
        self.wait(
            "'Print on both sides' is not checked after its action",
            lambda: self.checked(self.one("check box", "Print on both sides")),
        )
        self.wait("the window's own switch did not turn on", lambda: self.toggles() == [True])
        self.act(self.one("check box", "Print on both sides"), "Toggle", "Press")
        self.wait(
            "'Print on both sides' is still checked after its second action",
            lambda: not self.checked(self.one("check box", "Print on both sides")),
        )
        self.wait("the window's own switch did not turn off", lambda: self.toggles() == [False])

        # Copies through the value interface, as a screen reader's arrow keys do.
        self.one("spin button", "Number of copies").queryValue().currentValue = 3
        self.wait(
            "the window's copies did not follow the spin button", lambda: self.copies() == [3]
        )

        self.press("push button", "Cancel")

    def nodes(self, kind):
        """The window's own widgets of this kind, from its bus service's tree."""
        found = []

        def walk(node):
            if node.get("kind") == kind:
                found.append(node)
            for child in node.get("children", []):
                walk(child)
            # A card keeps its parts under their own keys.
            for key in ("content", "action"):
                if key in node:
                    walk(node[key])

        walk(self.tree())
        return found

    @staticmethod
    def checked(acc):
        return fresh(acc).getState().contains(pyatspi.STATE_CHECKED)

    def toggles(self):
        return [node["value"] for node in self.nodes("Toggle")]

    def copies(self):
        return [node["value"] for node in self.nodes("NumberInput")]

    def choice_groups(self):
        """Every group with radio buttons of its own, and those buttons."""
        groups = []
        for group in find_all(self.frame, "panel"):
            radios = [c for c in children(group) if role_of(c) == "radio button"]
            if radios:
                groups.append((group, radios))
        return groups

    @staticmethod
    def recognized(page):
        return any(
            label.name.startswith("Recognized ") and label.name.endswith(" words.")
            for label in find_all(page, "label")
        )

    def scan_view(self):
        self.press("push button", "Start scanning")
        # Each one-of-many choice is a group of radio buttons named by the
        # choice, exactly one of them checked.
        groups = self.wait("no group of radio buttons", self.choice_groups)
        for group, radios in groups:
            if not group.name:
                names = [r.name for r in radios]
                raise WalkFailed(f"a group of radio buttons without a name: {names}")
            if any(not r.name for r in radios):
                raise WalkFailed(f"an unnamed radio button in {group.name!r}")
            checked = [r.name for r in radios if self.checked(r)]
            if len(checked) != 1:
                raise WalkFailed(f"{group.name!r} has {checked} checked, not one")

        # The scanners are one of those choices: named by the scanner alone,
        # and choosing another through its action moves the check.
        scanners = self.wait(
            "no group of radio buttons named 'Scanner'",
            lambda: [radios for group, radios in self.choice_groups() if group.name == "Scanner"],
        )[0]
        if len(scanners) < 2 or any(r.name.startswith("Selected: ") for r in scanners):
            raise WalkFailed(f"the scanners read {[r.name for r in scanners]}")
        first = next(r.name for r in scanners if self.checked(r))
        other = next(r.name for r in scanners if r.name != first)
        for name in (other, first):
            self.act(self.one("radio button", name), "Press")
            self.wait(
                f"choosing the scanner {name!r} did not check it",
                lambda name=name: self.checked(self.one("radio button", name)),
            )

        # The way back says where it goes.
        self.one("push button", "Back to Orvane")

        self.press("push button", "Scan page")
        # The scanned page under review: a group named by the page, with the
        # words recognized on it.
        page = self.one("panel", "Page 1 of 1")
        self.wait("no words recognized on the scanned page", lambda: self.recognized(page))
        # Beside the header's back control, the review ends with one of its own.
        back = self.wait(
            "no way back from the review",
            lambda: find_all(self.frame, "push button", "Back to Orvane"),
        )
        self.act(back[0], "Press")
        self.one("push button", "Review scanned pages")

    def notice(self):
        # Ending the scanned document is told in a notice. Over AT-SPI it is a
        # notification named by its title, described by its detail, and it
        # says "showing" as it appears: what a screen reader speaks.
        self.press("push button", "Review scanned pages")
        self.press("push button", "Discard document")
        # Listening only here: with a listener the client library reads
        # every event's source, and Qt 6.4's bridge has been seen to crash
        # when asked about the parts of a file dialog that had just closed.
        event = "object:state-changed:showing"
        self.shown.clear()
        pyatspi.Registry.registerEventListener(self.heard, event)
        try:
            # The window hears of a new listener over the bus; give it time
            # to start sending that event.
            self.pump(1.0)
            self.press("push button", "Discard pages")
            title = "Scanned pages discarded"
            shown = self.wait(
                f"no notification {title!r} was heard appearing",
                lambda: [
                    acc for role, name, acc in self.shown if (role, name) == ("notification", title)
                ],
            )
        finally:
            pyatspi.Registry.deregisterEventListener(self.heard, event)
        detail = fresh(shown[-1]).description
        if detail != "The next scan starts a new document.":
            raise WalkFailed(f"the notification {title!r} is described as {detail!r}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--sandbox-pid", type=int, required=True)
    parser.add_argument("--timeout", type=float, default=90)
    args = parser.parse_args()

    walk = Walk(args.timeout)
    with tempfile.TemporaryDirectory() as folder:
        document = os.path.join(folder, "letter.pdf")
        write_pdf(document)
        os.chmod(folder, 0o755)
        steps = [
            ("window", walk.find_window),
            ("dashboard", walk.dashboard),
            ("document", lambda: walk.choose_document(document)),
            ("print view", walk.print_view),
            ("dashboard again", walk.dashboard),
            ("scan view", walk.scan_view),
            ("notice", walk.notice),
        ]
        for name, step in steps:
            try:
                os.kill(args.sandbox_pid, 0)
            except OSError:
                print(f"FAIL: the sandbox ended before the {name}", file=sys.stderr)
                return 1
            try:
                step()
            except (WalkFailed, GLib.Error) as error:
                print(f"FAIL at the {name}: {error}", file=sys.stderr)
                return 1
            print(f"ok: {name}")
    return 0


def write_pdf(path):
    """One page with a line of text: enough for the print view's preview."""
    content = b"BT /F1 24 Tf 72 720 Td (A letter to print) Tj ET"
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
        b" /Resources << /Font << /F1 5 0 R >> >> >>",
        b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content),
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    body = b"%PDF-1.4\n"
    offsets = []
    for number, obj in enumerate(objects, 1):
        offsets.append(len(body))
        body += b"%d 0 obj\n%s\nendobj\n" % (number, obj)
    xref = len(body)
    body += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    body += b"".join(b"%010d 00000 n \n" % offset for offset in offsets)
    body += b"trailer\n<< /Size %d /Root 1 0 R >>\n" % (len(objects) + 1)
    body += b"startxref\n%d\n%%%%EOF\n" % xref
    with open(path, "wb") as out:
        out.write(body)


if __name__ == "__main__":
    sys.exit(main())
