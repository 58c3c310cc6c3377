"""The DOS emulator's machinery, which every DOS suite runs its rows with.

A session is one run of the emulator: a known probe program first, so that a
broken emulator never looks like a pass, then each row's runs, in order. C:
holds the program under test, the probe, the test's own .COM programs (the
tail recorder, the parent that shares its open file with the child, the one
that hands over a raw command tail, the one that answers as MS-DOS 2.0 does,
the one that answers as a Japanese DOS does, and the benchmark's call
counter) and the batch file, which appends each run's errorlevel to a status
file and ends it with a marker line. A run's disk is mounted alone: a FAT12 floppy
image as A: or a FAT16 hard-disk image as E:, both read back with mtools
afterwards, a host folder as D:, or one mounted as a CD-ROM as X:. A run's
expected output is its lines, each ended with CR LF.

A session holds the rows that pytest selected, so that -k NAME runs one row
under the emulator in a session of its own, the probe first as always. The
MZ header is checked against the link map.
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
from dataclasses import dataclass

import pytest

from harness import (find_tool, listing, make_tree, outcome_faults, printed, require_tools,
                     split_entry)

HERE = os.path.dirname(os.path.abspath(__file__))
# The benchmark's call counter, which the DOS suites count a child's calls with.
COUNT_SOURCE = os.path.join(HERE, "..", "..", "bench", "count.S")
TOOLS = {"dosbox": "dosbox", "mkfs.fat": "dosfstools", "mcopy": "mtools", "mmd": "mtools",
         "mattrib": "mtools", "mdir": "mtools", "timeout": "coreutils", "as": "binutils",
         "ld": "binutils"}
STACK_SIZE = 2048
MARKER = "END OF SESSION"
HIGHEST_STATUS = 16
ATTRIBUTES = {"r": "+r", "h": "+h", "s": "+s"}

# A .COM that prints "harness ok" through 09h and ends with errorlevel 7.
PROBE = bytes([0xB4, 0x09, 0xBA, 0x0C, 0x01, 0xCD, 0x21, 0xB8, 0x07, 0x4C, 0xCD, 0x21]) + \
    b"harness ok\r\n$"
PROBE_OUTPUT = b"harness ok\r\n"
PROBE_STATUS = 7

# Where each kind of disk is mounted, alone. The hard disk is a FAT16 image
# of 5 cylinders of 16 heads and 63 sectors, with a partition table.
DRIVE_LETTERS = {"floppy": "A", "hdd": "E", "folder": "D", "cdrom": "X"}
HDD_CYLINDERS = 5

# The parent program writes 100 bytes, goes back to the start and runs the
# child with that file as standard output: what the child prints replaces
# the start, and the rest must stay.
PARENT_BYTES = 100


def fail_setup(message):
    pytest.fail(message, pytrace=False)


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
    return ["%s is %r, expected %r" % (what, got, want) for what, got, want in expected
            if got != want]


def quote(argument):
    """Turns one argument into command-tail text that splits back into it."""
    if argument and not re.search(r'[ \t"]', argument):
        return argument
    text = re.sub(r'(\\*)"', lambda m: m.group(1) * 2 + '\\"', argument)
    return '"' + re.sub(r"(\\+)$", r"\1\1", text) + '"'


def mtools(*command):
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL,
                   env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))


def make_image(path, fixture, content, kind="floppy"):
    """A FAT12 floppy of 360 KB, or a FAT16 hard disk whose partition table
    (mkfs.fat --mbr) sits in its boot sector, holding fixture."""
    if kind == "floppy":
        options, kilobytes = [], 360
    else:
        options = ["-F", "16", "-s", "1", "--mbr=y", "-g", "16/63"]
        kilobytes = HDD_CYLINDERS * 16 * 63 // 2
    subprocess.run([find_tool("mkfs.fat"), "-C", "-n", "ZAPTEST"] + options
                   + [path, str(kilobytes)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for entry in fixture:
        name, attribute = split_entry(entry)
        target = "::/" + name.rstrip("/")
        if name.endswith("/"):
            mtools("mmd", "-i", path, target)
        else:
            mtools("mcopy", "-i", path, content, target)
        if attribute:
            mtools("mattrib", "-i", path, ATTRIBUTES[attribute], target)


def image_listing(path):
    # mdir fails on a disk without entries, which is a listing too.
    result = subprocess.run(["mdir", "-/", "-b", "-a", "-i", path, "::/"],
                            capture_output=True, text=True,
                            env=dict(os.environ, MTOOLS_SKIP_CHECK="1"))
    if result.returncode != 0 and result.stdout.strip():
        raise RuntimeError("mdir failed on %s: %s" % (path, result.stderr))
    return sorted(line[3:] for line in result.stdout.splitlines() if line.startswith("::/"))


class Run:
    """One program run of the session and what it should leave. An output of
    None is not checked; seen is the command tail that TAIL.COM must record
    from the same batch line; check, when given, takes the folder C:\\OUT and
    the run's output (None: none) and returns the faults of what the run's
    batch line wrote."""

    def __init__(self, name, tail, status, output, disk=None, left=None, seen=None, check=None):
        self.name = name
        self.tail = tail
        self.status = status
        self.output = None if output is None else printed(output, "\r\n")
        self.disk = disk
        self.left = left
        self.seen = seen
        self.check = check


def status_lines(tag):
    lines = ["IF ERRORLEVEL %d IF NOT ERRORLEVEL %d ECHO %s %d >> C:\\OUT\\STATUS.TXT"
             % (n, n + 1, tag, n) for n in range(HIGHEST_STATUS)]
    lines.append("IF ERRORLEVEL %d ECHO %s %d >> C:\\OUT\\STATUS.TXT"
                 % (HIGHEST_STATUS, tag, HIGHEST_STATUS))
    return lines


def program_line(program, output, tail, redirection="first"):
    """The batch line that runs program with tail, its output to the file
    output, with the redirection where it stands."""
    if redirection == "first":
        return "%s > %s %s" % (program, output, tail)
    if redirection == "last":
        return "%s %s > %s" % (program, tail, output)
    return "%s %s" % (program, tail)


def assemble(source, target):
    """Assembles one of the test's own .COM programs (a 16-bit source, linked
    at 100h) into target. Their shared code, child.inc, is found beside them."""
    obj = target + ".o"
    subprocess.run(["as", "--32", "-I", HERE, "-o", obj, os.path.join(HERE, source)],
                   check=True)
    subprocess.run(["ld", "-m", "elf_i386", "-Ttext", "0x100", "--oformat", "binary",
                    "-e", "_start", "-o", target, obj], check=True)
    os.remove(obj)


def start_session(base, exe, dos_name):
    """Makes the emulator's C: drive: the program as dos_name, the probe, the
    tail recorder and the parent program, and folders for the output (OUT) and
    the images (IMG). Returns the folder, the probe's run and the batch lines
    that run it, which come first."""
    c_drive = os.path.join(base, "c")
    os.makedirs(os.path.join(c_drive, "OUT"))
    os.makedirs(os.path.join(c_drive, "IMG"))
    shutil.copy(exe, os.path.join(c_drive, dos_name))
    with open(os.path.join(c_drive, "PROBE.COM"), "wb") as f:
        f.write(PROBE)
    assemble("tail.S", os.path.join(c_drive, "TAIL.COM"))
    assemble("parent.S", os.path.join(c_drive, "PARENT.COM"))
    assemble("raw_tail.S", os.path.join(c_drive, "RAWTAIL.COM"))
    assemble("other_dos.S", os.path.join(c_drive, "OTHERDOS.COM"))
    assemble("double_byte.S", os.path.join(c_drive, "DBCSDOS.COM"))
    assemble(COUNT_SOURCE, os.path.join(c_drive, "COUNT.COM"))
    probe = Run("harness probe", None, PROBE_STATUS, [])
    probe.output = PROBE_OUTPUT
    return c_drive, probe, ["C:\\PROBE.COM > C:\\OUT\\R000.TXT"] + status_lines("R000")


class Session:
    """The runs of one emulator session, in order, and its batch lines."""

    def __init__(self, base, exe, dos_name):
        self.base = base
        self.program = "C:\\" + dos_name
        self.c_drive, probe, self.batch = start_session(base, exe, dos_name)
        self.runs = [probe]
        self.content = os.path.join(base, "content")
        with open(self.content, "w") as f:
            f.write("x")

    def add(self, run, drive, cwd, before=(), after=(), redirection="first", command=None,
            current=None):
        """Appends run, in cwd on drive (None: where the session stands), with
        the drive current made current last when given; its batch line is
        command with {output} filled in, else the program with run.tail."""
        tag = "R%03d" % len(self.runs)
        self.batch.extend(before)
        if drive:
            self.batch.extend([drive + ":", "CD \\" + cwd.replace("/", "\\")])
        if current:
            self.batch.append(current + ":")
        if run.seen is not None:
            self.batch.append(program_line("C:\\TAIL.COM", "C:\\OUT\\T%s.TXT" % tag[1:],
                                           run.tail, redirection))
        self.program_run(run, command or program_line(self.program, "{output}", run.tail,
                                                       redirection))
        self.batch.extend(["C:", "CD \\"])
        self.batch.extend(after)

    def program_run(self, run, command):
        """Appends run as the batch line command, with {output} filled in,
        where the session stands, and the lines that record its status."""
        tag = "R%03d" % len(self.runs)
        self.runs.append(run)
        self.batch.append(command.replace("{output}", "C:\\OUT\\%s.TXT" % tag))
        self.batch.extend(status_lines(tag))

    def mount(self, kind, run, fixture):
        """Makes a fresh disk of kind holding fixture, the disk that run
        leaves; returns the line that mounts it."""
        letter = DRIVE_LETTERS[kind]
        index = len(self.runs)
        if kind in ("floppy", "hdd"):
            image = "I%03d.IMG" % index
            run.disk = ("image", os.path.join(self.c_drive, "IMG", image))
            make_image(run.disk[1], fixture, self.content, kind)
            shape = ("-t floppy" if kind == "floppy" else
                     "-size 512,63,16,%d -t hdd" % HDD_CYLINDERS)
            return "IMGMOUNT %s C:\\IMG\\%s %s" % (letter, image, shape)
        folder = os.path.join(self.base, "f%03d" % index)
        make_tree(folder, fixture)
        run.disk = ("folder", folder)
        return "MOUNT %s %s%s" % (letter, folder, " -t cdrom" if kind == "cdrom" else "")

    def add_on(self, kind, run, fixture, cwd="", before=(), after=(), **options):
        """Appends run on a fresh disk of kind holding fixture, mounted alone."""
        letter = DRIVE_LETTERS[kind]
        mount = self.mount(kind, run, fixture)
        self.add(run, letter, cwd, [mount] + list(before), list(after) + ["MOUNT -u " + letter],
                 **options)

    def finish(self):
        self.batch.append("ECHO %s >> C:\\OUT\\STATUS.TXT" % MARKER)
        return self.runs, self.batch, self.c_drive


def parent_run(name, child_output, status, left=None):
    """A run of PARENT.COM around a child that prints child_output: the file
    holds that output over the start of the parent's 100 bytes."""
    run = Run(name, None, status, [], left=left)
    child = printed(child_output, "\r\n")
    run.output = child + b"P" * (PARENT_BYTES - len(child))
    return run


def fill_drive(text, letter):
    return text.replace("{root}", letter + ":").replace("{drive}", letter + ":").replace(
        "{ldrive}", letter.lower() + ":")


@dataclass
class Row:
    """One test of a DOS table: add(session) appends its runs, in the
    session's order."""
    name: str
    add: object


def row_params(rows):
    return [pytest.param(row, id=row.name) for row in rows]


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
    """Each run's faults, from the files the session left in C:\\OUT, the
    probe's first: a list of lists, in the order of runs. A session that broke
    off or a failed probe fails the caller, as no run can then be judged."""
    out = os.path.join(c_drive, "OUT")
    try:
        status_text = open(os.path.join(out, "STATUS.TXT"), "rb").read().decode("ascii")
    except FileNotFoundError:
        status_text = ""
    lines = status_text.split("\r\n")
    if MARKER not in lines:
        fail_setup("the emulator session did not reach its end (no marker line)")
    statuses = {}
    for line in lines:
        parts = line.split()
        if len(parts) == 2 and parts[0].startswith("R"):
            statuses[parts[0]] = int(parts[1])

    try:
        tails = open(os.path.join(out, "TAILS.BIN"), "rb").read()
    except FileNotFoundError:
        tails = b""
    recorded = [tails[i:i + 128] for i in range(0, len(tails), 128)]

    faults = []
    for index, run in enumerate(runs):
        tag = "R%03d" % index
        try:
            output = open(os.path.join(out, tag + ".TXT"), "rb").read()
        except FileNotFoundError:
            output = None
        left = None
        if run.disk is not None:
            kind, where = run.disk
            left = image_listing(where) if kind == "image" else listing(where)
            if kind == "boot":
                left = [e for e in left if not e.startswith(("OUT/", "IMG/")) or e[4:] == ""]
        errors = outcome_faults(statuses.get(tag), output, left, run.status, run.output,
                                None if run.disk is None else run.left)
        if run.seen is not None:
            # The length byte, the text and the CR that ends it.
            record = recorded.pop(0) if recorded else b""
            expected = bytes([len(run.seen)]) + run.seen.encode() + b"\r"
            if record[:len(expected)] != expected:
                errors.append("tail recorded %r, expected %r" % (record, expected))
        if run.check is not None:
            errors += run.check(out, output)
        if index == 0 and errors:
            fail_setup("the harness probe did not run as expected: " + "; ".join(errors))
        faults.append(["%s [%s]: %s" % (run.name, run.tail, "; ".join(errors))] if errors else [])
    return faults


def selected_rows(request):
    """The rows of the requesting module that pytest is to run, in its order."""
    return [item.callspec.params["row"] for item in request.session.items
            if item.module is request.module and hasattr(item, "callspec")
            and "row" in item.callspec.params]


def session_faults(request, exe, dos_name, start=None, rows=None):
    """Runs the selected rows (or rows) in one emulator session, the probe
    first, on the program exe as C:\\dos_name; returns each row's faults by
    name. start(session), when given, adds lines that every row needs first."""
    require_tools(TOOLS, "the DOS tests")
    with tempfile.TemporaryDirectory(prefix="zapdir-dos-") as base:
        session = Session(base, exe, dos_name)
        if start:
            start(session)
        spans = {}
        for row in rows or selected_rows(request):
            first = len(session.runs)
            row.add(session)
            spans[row.name] = (first, len(session.runs))
        runs, batch, c_drive = session.finish()
        run_session(base, c_drive, batch)
        faults = judge_session(c_drive, runs)
    return {name: sum(faults[first:end], []) for name, (first, end) in spans.items()}


def check_header(exe, map_path):
    problems = header_problems(exe, open(map_path).read())
    assert not problems, "MZ header: " + "; ".join(problems)

