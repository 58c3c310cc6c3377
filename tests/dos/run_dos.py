"""Runs ZAPDIR.EXE under the DOS emulator and judges it from the files it leaves.

One emulator session runs every case: a known probe program first, so that a
broken emulator never looks like a pass, then the start-up cases and the
shared behaviour table. Each case that needs a disk gets a FAT floppy image of
its own, mounted as A: alone and read back with mtools afterwards; cases
without DOS attributes also run on a mounted host folder. The batch file
appends each run's errorlevel to a status file and ends it with a marker line.
The MZ header is checked against the link map before anything runs.
Usage: run_dos.py ZAPDIR.EXE ZAPDIR.map
"""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from cases import CASES  # noqa: E402

TOOLS = {"dosbox": "dosbox", "mkfs.fat": "dosfstools", "mcopy": "mtools", "mmd": "mtools",
         "mattrib": "mtools", "mdir": "mtools", "timeout": "coreutils"}
STACK_SIZE = 2048
MARKER = "END OF SESSION"
HIGHEST_STATUS = 16
ATTRIBUTES = {"r": "+r", "h": "+h", "s": "+s"}

# A .COM that prints "harness ok" through 09h and ends with errorlevel 7.
PROBE = bytes([0xB4, 0x09, 0xBA, 0x0C, 0x01, 0xCD, 0x21, 0xB8, 0x07, 0x4C, 0xCD, 0x21]) + \
    b"harness ok\r\n$"
PROBE_OUTPUT = b"harness ok\r\n"
PROBE_STATUS = 7

# The start-up rules, seen through the one text that Zapdir echoes: the
# directory it fails to remove. Each is (name, command tail, status, output);
# the disk holds STARTUP_FIXTURE and the run starts in D1.
STARTUP = [
    ("quotes group blanks", '"NO DIR\\F"', 2, ["Failed to remove directory 'NO DIR'"]),
    ("quotes inside an argument", 'NO" "DIR\\F', 2, ["Failed to remove directory 'NO DIR'"]),
    ("unclosed quote runs to the end", '"NO DIR\\F', 2, ["Failed to remove directory 'NO DIR'"]),
    ("tab separates", "\tNODIR\\F\tOTHER\\G", 2, ["Failed to remove directory 'NODIR'"]),
    ("blanks separate", "   NODIR\\F   OTHER\\G", 2, ["Failed to remove directory 'NODIR'"]),
    ("backslashes alone are literal", "A\\\\B\\F", 2, ["Failed to remove directory 'A\\\\B'"]),
    ("even run before a quote halves and groups", '"A\\\\"B\\F', 2,
     ["Failed to remove directory 'A\\B'"]),
    ("odd run before a quote halves and keeps it", 'A\\\\\\"B\\F', 2,
     ["Failed to remove directory 'A\\\"B'"]),
    ("single backslash before a quote", 'NO\\"DIR\\F', 2,
     ["Failed to remove directory 'NO\"DIR'"]),
    ("empty argument comes first, clearing D1", '"" NODIR\\F', 1, []),
    ("empty quotes inside an argument vanish", 'NO""DIR\\F', 2,
     ["Failed to remove directory 'NODIR'"]),
]


STARTUP_FIXTURE = ["NAME.TXT", "D1/", "D1/F.TXT"]


def fail_setup(message):
    print("FAIL: " + message)
    print("0 passed, 1 failed")
    sys.exit(1)


def check_tools():
    missing = sorted({package for tool, package in TOOLS.items() if shutil.which(tool) is None})
    if missing:
        fail_setup("the DOS tests need the Debian package(s) %s: apt-get install %s"
                   % (", ".join(missing), " ".join(missing)))


def map_symbol(map_text, name):
    match = re.search(r"^\s+0x([0-9a-f]+)\s+%s = " % re.escape(name), map_text, re.M)
    if match is None:
        fail_setup("symbol %s is missing from the link map" % name)
    return int(match.group(1), 16)


def header_problems(exe, map_text):
    """Where the MZ header disagrees with the layout the link map records."""
    data = open(exe, "rb").read()
    (magic, last, pages, relocations, header_paragraphs, min_extra, max_extra, ss, sp, _,
     ip, cs, relocation_table, overlay) = struct.unpack("<2s13H", data[:28])
    bss = map_symbol(map_text, "__bss_end") - map_symbol(map_text, "__bss_start")
    image = len(data) - header_paragraphs * 16
    image_paragraphs = (image + 15) // 16
    extra = (bss + STACK_SIZE + 15) // 16
    top = 0x100 + (image_paragraphs + extra) * 16
    expected = [
        ("signature", magic, b"MZ"),
        ("pages", pages, (len(data) + 511) // 512),
        ("bytes in the last page", last, len(data) % 512),
        ("relocations", relocations, 0),
        ("header paragraphs", header_paragraphs, 2),
        ("minimum extra paragraphs", min_extra, extra),
        ("maximum extra paragraphs", max_extra, min_extra),
        ("SS", ss, 0xFFF0),
        ("SP", sp, top & 0xFFFF),
        ("CS", cs, 0xFFF0),
        ("IP", ip, 0x100),
        ("relocation table", relocation_table, 0x1C),
        ("overlay", overlay, 0),
        ("segment fits", top <= 0x10000, True),
    ]
    print("header: %d bytes, image %d, .bss %d, extra paragraphs %d, SS:SP %04X:%04X"
          % (len(data), image, bss, min_extra, ss, sp))
    return ["%s is %r, expected %r" % (what, got, want) for what, got, want in expected
            if got != want]


def quote(argument):
    """Turns one argument into command-tail text that splits back into it."""
    if argument and not re.search(r'[ \t"]', argument):
        return argument
    text = re.sub(r'(\\*)"', lambda m: m.group(1) * 2 + '\\"', argument)
    return '"' + re.sub(r"(\\+)$", r"\1\1", text) + '"'


def entry_parts(entry):
    """An entry's path and its attribute letters."""
    attributes = ""
    while re.search(r":[rhs]$", entry):
        attributes += entry[-1]
        entry = entry[:-2]
    return entry, attributes


def mtools(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


def make_image(path, fixture, content):
    subprocess.run(["mkfs.fat", "-C", "-n", "ZAPTEST", path, "360"], check=True,
                   stdout=subprocess.DEVNULL)
    for entry in fixture:
        name, attributes = entry_parts(entry)
        target = "::/" + name.rstrip("/")
        if name.endswith("/"):
            mtools("mmd", "-i", path, target)
        else:
            mtools("mcopy", "-i", path, content, target)
        for letter in attributes:
            mtools("mattrib", "-i", path, ATTRIBUTES[letter], target)


def image_listing(path):
    # mdir fails on a disk without entries, which is a listing too.
    result = subprocess.run(["mdir", "-/", "-b", "-a", "-i", path, "::/"],
                            capture_output=True, text=True,
                            env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    if result.returncode != 0 and result.stdout.strip():
        raise RuntimeError("mdir failed on %s: %s" % (path, result.stderr))
    return sorted(line[3:] for line in result.stdout.splitlines() if line.startswith("::/"))


def make_folder(root, fixture):
    os.makedirs(root)
    for entry in fixture:
        full = os.path.join(root, entry)
        if entry.endswith("/"):
            os.makedirs(full, exist_ok=True)
        else:
            with open(full, "w") as f:
                f.write("x")


def folder_listing(root):
    entries = []
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        prefix = "" if rel == "." else rel + "/"
        entries += [prefix + d + "/" for d in dirs] + [prefix + f for f in files]
    return sorted(entries)


class Run:
    """One program run of the session and what it should leave."""

    def __init__(self, name, tail, status, output, disk=None, left=None):
        self.name = name
        self.tail = tail
        self.status = status
        self.output = b"".join(line.encode() + b"\r\n" for line in output)
        self.disk = disk
        self.left = left


def status_lines(tag):
    lines = ["IF ERRORLEVEL %d IF NOT ERRORLEVEL %d ECHO %s %d >> C:\\OUT\\STATUS.TXT"
             % (n, n + 1, tag, n) for n in range(HIGHEST_STATUS)]
    lines.append("IF ERRORLEVEL %d ECHO %s %d >> C:\\OUT\\STATUS.TXT"
                 % (HIGHEST_STATUS, tag, HIGHEST_STATUS))
    return lines


def start_session(base, exe, dos_name):
    """Makes the emulator's C: drive: the program as dos_name, the probe, and folders
    for the output (OUT) and the images (IMG). Returns the folder, the probe's run and the
    batch lines that run it, which come first."""
    c_drive = os.path.join(base, "c")
    os.makedirs(os.path.join(c_drive, "OUT"))
    os.makedirs(os.path.join(c_drive, "IMG"))
    shutil.copy(exe, os.path.join(c_drive, dos_name))
    with open(os.path.join(c_drive, "PROBE.COM"), "wb") as f:
        f.write(PROBE)
    probe = Run("harness probe", None, PROBE_STATUS, [])
    probe.output = PROBE_OUTPUT
    return c_drive, probe, ["C:\\PROBE.COM > C:\\OUT\\R000.TXT"] + status_lines("R000")


def build_session(base, exe):
    """Writes the fixtures and the batch lines; returns the runs in order."""
    c_drive, probe, batch = start_session(base, exe, "ZAPDIR.EXE")
    content = os.path.join(base, "content")
    with open(content, "w") as f:
        f.write("x")

    runs = [probe]

    def add(run, drive, cwd, before=(), after=()):
        tag = "R%03d" % len(runs)
        runs.append(run)
        batch.extend(before)
        if drive:
            batch.extend([drive + ":", "CD \\" + cwd.replace("/", "\\")])
        batch.append("C:\\ZAPDIR.EXE > C:\\OUT\\%s.TXT %s" % (tag, run.tail))
        batch.extend(status_lines(tag))
        batch.extend(["C:", "CD \\"])
        batch.extend(after)

    def add_on_image(run, fixture, cwd="", before=(), after=()):
        image = "I%03d.IMG" % len(runs)
        run.disk = ("image", os.path.join(c_drive, "IMG", image))
        make_image(run.disk[1], fixture, content)
        add(run, "A", cwd, ["IMGMOUNT A C:\\IMG\\%s -t floppy" % image] + list(before),
            list(after) + ["MOUNT -u A"])

    for name, tail, status, output in STARTUP:
        left = sorted(e for e in STARTUP_FIXTURE if status != 1 or e != "D1/F.TXT")
        add_on_image(Run("start-up: " + name, tail, status, output, left=left),
                     STARTUP_FIXTURE, cwd="D1")

    # DOS 1 has no services the program needs: it ends at once, silently.
    add_on_image(Run("DOS 1 ends at once", "D1\\", 0, [], left=["D1/", "D1/F.TXT"]),
                 ["D1/", "D1/F.TXT"], before=["VER SET 1 0"], after=["VER SET 5 0"])

    for case in CASES:
        if case.only not in (None, "dos") or case.many:
            continue
        plain = [entry_parts(e)[0] for e in case.fixture]
        drives = [("image", "A")]
        if all(entry_parts(e)[1] == "" for e in case.fixture):
            drives.append(("folder", "D"))
        for kind, letter in drives:
            def fill(text):
                return text.replace("{root}", letter + ":").replace("{drive}", letter + ":")
            left = sorted(plain if case.left is None else case.left)
            run = Run("%s (%s)" % (case.name, kind), " ".join(quote(fill(a)) for a in case.args),
                      case.status, [fill(line) for line in case.output], left=left)
            if kind == "image":
                add_on_image(run, case.fixture, case.cwd)
            else:
                folder = os.path.join(base, "f%03d" % len(runs))
                make_folder(folder, plain)
                run.disk = ("folder", folder)
                add(run, "D", case.cwd, ["MOUNT D %s" % folder], ["MOUNT -u D"])

    batch.append("ECHO %s >> C:\\OUT\\STATUS.TXT" % MARKER)
    return runs, batch, c_drive


def run_session(base, c_drive, batch):
    with open(os.path.join(c_drive, "CASES.BAT"), "w", newline="\r\n") as f:
        f.write("@ECHO OFF\n" + "\n".join(batch) + "\n")
    conf = os.path.join(base, "dosbox.conf")
    with open(conf, "w") as f:
        f.write("[sdl]\noutput=surface\n[dosbox]\nmemsize=4\n[mixer]\nnosound=true\n"
                "[midi]\nmpu401=none\n[speaker]\npcspeaker=false\n"
                "[autoexec]\nMOUNT C %s\nC:\nCALL CASES.BAT\nEXIT\n" % c_drive)
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", HOME=base)
    subprocess.run(["timeout", "120", "dosbox", "-conf", conf, "-noconsole"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=base)


def judge_session(c_drive, runs):
    """Judges each run, the probe first, from the files the session left in C:\\OUT.
    Returns (passed, failed); a session that broke off or a failed probe is one failure."""
    out = os.path.join(c_drive, "OUT")
    try:
        status_text = open(os.path.join(out, "STATUS.TXT"), "rb").read().decode("ascii")
    except FileNotFoundError:
        status_text = ""
    lines = status_text.split("\r\n")
    if MARKER not in lines:
        print("FAIL: the emulator session did not reach its end (no marker line)")
        return 0, 1
    statuses = {}
    for line in lines:
        parts = line.split()
        if len(parts) == 2 and parts[0].startswith("R"):
            statuses[parts[0]] = int(parts[1])

    passed = failed = 0
    for index, run in enumerate(runs):
        tag = "R%03d" % index
        try:
            output = open(os.path.join(out, tag + ".TXT"), "rb").read()
        except FileNotFoundError:
            output = None
        errors = []
        if statuses.get(tag) != run.status:
            errors.append("status %s, expected %d" % (statuses.get(tag), run.status))
        if output != run.output:
            errors.append("output %r, expected %r" % (output, run.output))
        if run.disk is not None:
            kind, where = run.disk
            left = image_listing(where) if kind == "image" else folder_listing(where)
            if left != run.left:
                errors.append("left %r, expected %r" % (left, run.left))
        if index == 0 and errors:
            print("FAIL: the harness probe did not run as expected: " + "; ".join(errors))
            return 0, 1
        if errors:
            failed += 1
            print("FAIL: %s [%s]: %s" % (run.name, run.tail, "; ".join(errors)))
        else:
            passed += 1
    return passed, failed


def run_all(exe, map_path, build_session):
    """Checks the header, then runs and judges the session that build_session(base, exe)
    writes. Prints the closing count and returns the runner's exit status."""
    check_tools()
    problems = header_problems(exe, open(map_path).read())
    for problem in problems:
        print("FAIL: MZ header: " + problem)
    passed, failed = (0, 1) if problems else (1, 0)

    with tempfile.TemporaryDirectory() as base:
        runs, batch, c_drive = build_session(base, exe)
        run_session(base, c_drive, batch)
        session_passed, session_failed = judge_session(c_drive, runs)
    passed += session_passed
    failed += session_failed
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


def main():
    if len(sys.argv) != 3:
        fail_setup("usage: run_dos.py ZAPDIR.EXE ZAPDIR.map")
    return run_all(sys.argv[1], sys.argv[2], build_session)


if __name__ == "__main__":
    sys.exit(main())
