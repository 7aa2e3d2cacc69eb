#!/usr/bin/env python3
"""What a blind user hears: the generator window walked with the keyboard
alone while Orca, the screen reader, listens.

Everything runs privately: an X display (Xvfb) with a window manager
(openbox), a D-Bus session with its own AT-SPI bus, and Orca with no speech
synthesiser, whose every utterance is a "SPEECH OUTPUT:" line of its debug
output. Each step presses a key (xdotool) and waits until Orca has said what
the step expects and then fallen quiet; a step whose words do not come
fails, with everything Orca said up to there.

    orca_journey.py PROGRAM        the test
    orca_journey.py --orca PREFS   (internal) Orca itself, debug output on stdout
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

# Orca falls quiet within this long of its last event.
QUIET = 0.6
# The longest the window may take to open and a step to say what it should;
# after a failure, the steps left are only listened to, briefly.
OPEN_TIMEOUT = 30.0
STEP_TIMEOUT = 8.0
AFTER_FAILURE_TIMEOUT = 2.0

# The speech server "none": speech goes to the debug output only. Key echo
# off, so that what the window says is all there is.
ORCA_CUSTOMIZATIONS = """\
import orca.settings
orca.settings.speechServerFactory = None
orca.settings.speechFactoryModules = []
orca.settings.enableKeyEcho = False
"""


def run_orca(prefs):
    """Orca as its own launcher starts it, less the launcher's refusal to run
    beside another Orca of the same user, with its debug output line by line
    on stdout."""
    from orca import debug

    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(sys.stdout.fileno(), "w", buffering=1, closefd=False)
    from orca import orca

    manager = orca.getSettingsManager()
    manager.activate(prefs, {})
    sys.path.insert(0, manager.getPrefsDir())
    return orca.main()


@dataclass
class Step:
    doing: str  # what the user does, in words
    keys: list  # xdotool key names, pressed in turn
    # Regular expressions Orca's utterances match, in this order. A field is
    # heard as its whole value (Qt selects it on Tab), then its caption and
    # role, then the line Orca reads from it.
    says: list
    once: list = field(default_factory=list)  # of those, the ones said exactly once
    never: list = field(default_factory=list)  # what must not be said at all


# The catalogue as the tests' manifest lists it: one line a template, tab
# separated, the id and the name first.
MANIFEST = Path(__file__).resolve().parent.parent / "psgen" / "fixtures" / "catalogue.tsv"
TEMPLATES = [line.split("\t")[:2] for line in MANIFEST.read_text(encoding="utf-8").splitlines()
             if line and not line.startswith("#")]

GENERATED = r"^Generated \d+ lines\. Read it before you run it\.$"
# A card that is not the current task; Orca says nothing of the one that is.
NOT_SELECTED = r"^not selected\.?$"
# Orca's own word after Space, and the window's after Enter, which Orca
# ends with a full stop as it ends every utterance it is given.
SELECTED = r"^selected\.?$"
# Orca ends an utterance that ends in a letter or digit with a full stop.
SAVED = r"^Saved .*/Documents/export-group-membership\.ps1\.?$"

JOURNEY = [
    Step("the window opens", [],
         [r"^Tarnvale PowerShell Generator frame", r"^Choose a task",
          rf"^List with {len(TEMPLATES)} items",
          r"^Disable inactive AD users", r"^Changes things"]),
    Step("Down to the next task", ["Down"],
         [r"^Export every group membership", NOT_SELECTED, r"^Reads only"]),
    Step("Space chooses it", ["space"], [SELECTED], once=[SELECTED]),
    Step("Tab to its field", ["Tab"],
         [r"^C:\\Reports\\group-membership\.csv$", r"^Save CSV to text"]),
    Step("Tab to Generate", ["Tab"], [r"^Generate push button"]),
    Step("Tab to Copy", ["Tab"], [r"^Copy push button"]),
    Step("Copy before anything is generated", ["space"],
         [r"^Generate it first\.$"], once=[r"^Generate it first\.$"]),
    Step("Shift+Tab back to Generate", ["shift+Tab"], [r"^Generate push button"]),
    Step("Generate", ["space"], [GENERATED], once=[GENERATED]),
    Step("Generate again: the same message, heard again", ["space"], [GENERATED],
         once=[GENERATED]),
    Step("Tab to Copy", ["Tab"], [r"^Copy push button"]),
    Step("Copy", ["space"], [r"^Copied to the clipboard\.$"],
         once=[r"^Copied to the clipboard\.$"]),
    Step("Tab to Save as .ps1", ["Tab"], [r"^Save as \.ps1 push button"]),
    Step("Save as .ps1 opens the save dialog", ["space"], [r"dialog"]),
    Step("Enter saves under the offered name", ["Return"], [SAVED], once=[SAVED]),
    Step("Tab to the script", ["Tab"], [r"^Script read only text"]),
    Step("Tab to the web site link", ["Tab"],
         [r"^\S+ link\.$", r"^Opens https?://\S+ in your web browser"]),
    Step("Tab round to the task picker", ["Tab"],
         [r"^Export every group membership", r"^Reads only"]),
    Step("Up to the first task", ["Up"],
         [r"^Disable inactive AD users", NOT_SELECTED, r"^Changes things"]),
    Step("Space chooses it", ["space"], [SELECTED], once=[SELECTED]),
    Step("Tab to its first field", ["Tab"], [r"^90$", r"^Inactive for at least \(days\) text"]),
    Step("Backspace empties it", ["BackSpace"], []),
    Step("Tab to the next field", ["Tab"],
         [r"^OU=Staff,DC=example,DC=com$", r"^Search under OU \(blank for whole domain\) text"]),
    Step("Tab to Generate", ["Tab"], [r"^Generate push button"]),
    Step("Generate with the field blank: the message, then the field it names", ["space"],
         [r"^Fill in: Inactive for at least \(days\)$", r"^Inactive for at least \(days\) text"],
         once=[r"^Fill in: Inactive for at least \(days\)$"]),
    Step("Shift+Tab back to the task picker", ["shift+Tab"],
         [r"^Disable inactive AD users", r"^Changes things"]),
    Step("Down to the next task", ["Down"],
         [r"^Export every group membership", NOT_SELECTED, r"^Reads only"]),
    Step("Where Am I there: not the current task", ["KP_Enter"],
         [r"^list item", r"^Export every group membership", NOT_SELECTED, r"^2 of 14",
          r"^Reads only"]),
    Step("Enter chooses it, and says so as Space does", ["Return"], [SELECTED], once=[SELECTED]),
    Step("Where Am I again: now the current task", ["KP_Enter"],
         [r"^list item", r"^Export every group membership", r"^2 of 14", r"^Reads only"],
         never=[NOT_SELECTED]),
    Step("Tab to its field", ["Tab"],
         [r"^C:\\Reports\\group-membership\.csv$", r"^Save CSV to text"]),
    Step("Tab to Generate", ["Tab"], [r"^Generate push button"]),
    Step("Enter on Generate", ["Return"], [GENERATED], once=[GENERATED]),
]


class Speech:
    """Orca's debug output as it comes, read on a thread of its own."""

    PATTERN = re.compile(r"SPEECH OUTPUT: '(.*)'")

    def __init__(self, stream):
        self._lines = []
        self._last = time.monotonic()
        self._changed = threading.Condition()
        threading.Thread(target=self._read, args=(stream,), daemon=True).start()

    def _read(self, stream):
        for line in stream:
            with self._changed:
                self._lines.append(line.rstrip("\n"))
                self._last = time.monotonic()
                self._changed.notify_all()

    def mark(self):
        with self._changed:
            return len(self._lines)

    def said(self, since):
        """The utterances since `since`, without Orca's voice settings."""
        with self._changed:
            return self._utterances(since)

    def _utterances(self, since):
        found = (self.PATTERN.search(line) for line in self._lines[since:])
        return [re.sub(r"'\s*\{.*$", "", m.group(1)) for m in found if m]

    def wait(self, since, says, process, timeout=STEP_TIMEOUT):
        """Until the utterances since `since` match `says` in order and Orca
        has been quiet for a while, or `timeout` seconds have passed."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while time.monotonic() < deadline and process.poll() is None:
                quiet = time.monotonic() - self._last >= QUIET
                if quiet and len(self._lines) > since and matches(self._utterances(since), says):
                    return
                self._changed.wait(0.05)


def matches(utterances, says):
    """Whether `utterances` hold a match for each of `says`, in that order."""
    position = 0
    for pattern in says:
        while position < len(utterances) and not re.search(pattern, utterances[position]):
            position += 1
        if position == len(utterances):
            return False
        position += 1
    return True


class Desktop:
    """The private display, window manager, buses and screen reader; every
    process it starts is stopped with its children when it closes."""

    def __init__(self, folder):
        self.folder = folder
        self.processes = []
        self.env = self._private_environment()

    def _private_environment(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS", "WAYLAND_DISPLAY",
                            "SESSION_MANAGER", "QT_QPA_PLATFORM", "DISPLAY")}
        env["HOME"] = str(self.folder)
        for name, sub in [("XDG_RUNTIME_DIR", "run"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_DATA_HOME", "data"), ("XDG_CACHE_HOME", "cache")]:
            path = self.folder / sub
            path.mkdir(mode=0o700)
            env[name] = str(path)
        env["GSETTINGS_BACKEND"] = "memory"
        return env

    def start(self, command, **options):
        process = subprocess.Popen(command, env=self.env, start_new_session=True,
                                   stdin=subprocess.DEVNULL, **options)
        self.processes.append(process)
        return process

    def open(self):
        read_end, write_end = os.pipe()
        self.start(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24",
                    "-nolisten", "tcp"], pass_fds=[write_end], stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            self.env["DISPLAY"] = ":" + display.readline().strip()
        bus = self.start(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        ready = self.folder / "window-manager-ready"
        manager = self.start(["openbox", "--startup", f"touch {ready}"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: ready.exists() or manager.poll() is not None, "openbox to start")
        if manager.poll() is not None:
            raise RuntimeError("openbox did not start")

    def start_orca(self):
        prefs = self.folder / "orca"
        prefs.mkdir()
        (prefs / "orca-customizations.py").write_text(ORCA_CUSTOMIZATIONS)
        # Orca's own interpreter, which has its modules.
        with open(shutil.which("orca")) as launcher:
            interpreter = launcher.readline()[2:].strip()
        orca = self.start([interpreter, os.path.abspath(__file__), "--orca", str(prefs)],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        return orca, Speech(orca.stdout)

    def close(self):
        for process in reversed(self.processes):
            try:
                os.killpg(process.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
        for process in reversed(self.processes):
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def wait_for(condition, what, timeout=15.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}")
        time.sleep(0.05)


def press(desktop, key):
    subprocess.run(["xdotool", "key", key], env=desktop.env, check=True)


def walk(program, folder):
    """Walks the journey; returns the failures and the transcript."""
    desktop = Desktop(folder)
    failures, transcript = [], []
    try:
        desktop.open()
        orca, speech = desktop.start_orca()
        speech.wait(0, [r"^Screen reader on\.$"], orca)
        if not matches(speech.said(0), [r"^Screen reader on\.$"]):
            return [f"Orca did not start (exit {orca.poll()})"], transcript
        # The save dialog first opens in Documents, never the folder the
        # program was started in.
        work = folder / "work"
        work.mkdir()
        documents = folder / "Documents"
        documents.mkdir()
        desktop.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        desktop.env["QT_QPA_PLATFORM"] = "xcb"
        window = None
        for number, step in enumerate(JOURNEY, 1):
            since = speech.mark()
            if window is None:
                window = desktop.start([program], cwd=work)
            for key in step.keys:
                press(desktop, key)
            timeout = OPEN_TIMEOUT if number == 1 else STEP_TIMEOUT
            speech.wait(since, step.says, orca, AFTER_FAILURE_TIMEOUT if failures else timeout)
            said = speech.said(since)
            transcript.append(f"{number:2}. {step.doing}: " + " | ".join(said))
            if not matches(said, step.says):
                failures.append(f"step {number} ({step.doing}): expected {step.says}, "
                                f"Orca said {said}")
            for pattern in step.once:
                count = sum(1 for utterance in said if re.search(pattern, utterance))
                if count != 1:
                    failures.append(f"step {number} ({step.doing}): {pattern} said {count} times")
            for pattern in step.never:
                if any(re.search(pattern, utterance) for utterance in said):
                    failures.append(f"step {number} ({step.doing}): {pattern} was said")
            if orca.poll() is not None or window.poll() is not None:
                failures.append(f"step {number}: Orca or the window ended")
                break
        if not (documents / "export-group-membership.ps1").is_file():
            failures.append("the save dialog saved no file")
        return failures, transcript
    finally:
        desktop.close()


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--orca":
        return run_orca(sys.argv[2])
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    # A test runner's time-out ends the journey through its clean-up.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="orca-journey-") as folder:
        failures, transcript = walk(program, Path(folder))
    print("What Orca said, step by step:")
    print("\n".join(transcript))
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
