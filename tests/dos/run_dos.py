"""Runs ZAPDIR.EXE under the DOS emulator and judges it from the files it leaves.

One emulator session runs every case: a known probe program first, so that a
broken emulator never looks like a pass, then the shared behaviour table and
the DOS cases of its own. Each run gets a disk of its own, mounted alone: a
FAT12 floppy image as A: and a FAT16 hard-disk image as E:, both read back
with mtools afterwards, and, for cases without DOS attributes, a host folder
as D:. The DOS cases add host folders mounted as a CD-ROM, command tails typed
exactly as a user types them, runs with COMSPEC naming the drive under test,
a parent program that shares its open file with Zapdir, one that hands it
a raw command tail longer than DOS's shell ever writes, and one that answers
some calls as MS-DOS 2.0 does. The batch file appends each run's errorlevel
to a status file and ends it with a marker line. The runs on the emulator's
boot drive C:, which holds the programs and the batch file, each have a
session of their own. The MZ header is checked against the link map before
anything runs.

Each run is a test of its own, named after its case and disk. The session
holds the runs that pytest selected, so that -k NAME runs one case under the
emulator in a session of its own, the probe first as always.
Usage: pytest run_dos.py [--dos-exe=ZAPDIR.EXE --dos-map=ZAPDIR.map] [-k NAME]
"""
import os
import re
import shutil
import struct
import subprocess
import tempfile
from dataclasses import dataclass

import pytest

from cases import CASES, TREE
from harness import (find_tool, listing, make_tree, no_faults, outcome_faults, require_tools,
                     split_entry)
from messages import names_directory, not_deleted, not_removed, not_valid, too_long

HERE = os.path.dirname(os.path.abspath(__file__))
# The program that the fixtures of tests/conftest.py give this suite.
DOS_PROGRAM = "ZAPDIR"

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


@dataclass
class DosCase:
    """A run that only DOS has. tail is typed into the batch line as it
    stands ("{drive}" for the drive letter and colon); redirection puts
    "> OUT" before the tail ("first"), after it ("last") or nowhere ("none",
    and the output goes unchecked); seen, when given, is the tail that the
    emulator must hand the program, recorded by TAIL.COM from the same line."""
    name: str
    fixture: list
    tail: str
    status: int
    output: list
    left: list = None
    cwd: str = ""
    drives: tuple = ("floppy",)
    redirection: str = "first"
    seen: str = None
    environment: tuple = ()  # (name, value) pairs set for the run alone, in order
    current: str = None  # the drive current for the run, when not the one under test


def directory_chain(length):
    """A relative path of 8.3 directory names and their separators, exactly
    length characters long, ending with a separator."""
    names = []
    while length > 13:
        names.append("DIRECTRY")
        length -= len("DIRECTRY\\")
    names.append("N" * (length - 1) if length <= 9 else "N" * (length - 5) + ".EXT")
    return "\\".join(names) + "\\"


# A path whose last separator lies past where the tail is cut: cut, its
# directory part is D1, which the user never named.
CUT_PATH = "D1\\" + "X" * 125 + "\\F"
# About 100 characters, of which the directory part is D1.
PATH_100 = "D1\\" + "N" * 97
# The longest all-directory path that a command tail carries whole: the shell
# puts a blank before it, and a path that runs to the 126th character is
# refused as cut. The emulator names no file through a path of 80 characters
# or more, so the climb fails at once and nothing is touched.
LONGEST_CARRIED = directory_chain(124)
LONG_NAMES = ["D1/"] + ["D1/longfilename%04d.txt" % i for i in range(1000)]

EVERY_DISK = ("floppy", "hdd", "folder")
# A build's output folder and the sources beside it.
OBJ_TREE = ["DS/", "DS/F.TXT", "DS/OBJ/", "DS/OBJ/G.TXT", "DS/OBJ/H.TXT"]

DOS_CASES = [
    # The everyday way to quote a directory, and the form that means it.
    DosCase("a quoted path with its closing separator keeps a quote",
            ["B1/", "B1/F.TXT", "B1/OBJ/", "B1/OBJ/G.TXT"], '"{drive}\\B1\\OBJ\\"', 6,
            not_valid('{drive}\\B1\\OBJ"'), drives=("folder", "floppy")),
    DosCase("a doubled closing separator inside quotes is the separator",
            ["B2/", "B2/F.TXT", "B2/OBJ/", "B2/OBJ/G.TXT"], '"{drive}\\B2\\OBJ\\\\"', 3, [],
            ["B2/", "B2/F.TXT"], drives=("folder", "floppy")),
    DosCase("a quote kept by an odd run of backslashes", ["NAME.TXT", "D1/", "D1/F.TXT"],
            'A\\\\\\"B\\F', 6, not_valid('A\\"B\\F'), cwd="D1"),
    # A tail holds at most 126 characters: a path cut there is refused
    # wherever the redirection stands, and whatever the shell does with it.
    DosCase("130 characters after a redirection are cut to 124 and refused", TREE, CUT_PATH,
            6, too_long(CUT_PATH[:124]), seen="  " + CUT_PATH[:124]),
    DosCase("130 characters before a redirection are cut to 125 and refused", TREE,
            CUT_PATH, 6, too_long(CUT_PATH[:125]), redirection="last",
            seen=" " + CUT_PATH[:125]),
    DosCase("130 characters without a redirection are refused", TREE, CUT_PATH, 6, None,
            redirection="none", seen=" " + CUT_PATH[:125]),
    DosCase("about 100 characters are taken whole", TREE, PATH_100, 3, [], ["A.TXT"],
            seen="  " + PATH_100),
    DosCase("the longest all-directory path a tail carries", TREE, LONGEST_CARRIED, 2,
            not_removed(LONGEST_CARRIED[:-1]), redirection="last",
            seen=" " + LONGEST_CARRIED),
    # The emulator renumbers the short aliases of long host names as files
    # go, so one pass of find-next skips about half of them.
    DosCase("1,000 long-named files in a host folder", LONG_NAMES, "D1\\", 3, [], [],
            drives=("folder",)),
    # The emulator shows every host file with attribute 20h alone.
    DosCase("a host folder shows no read-only or hidden file",
            ["D1/", "D1/RO.TXT:r", "D1/.HIDDEN", "D1/B.TXT"], "D1\\", 3, [], [],
            drives=("folder",)),
    DosCase("a CD-ROM refuses the deletion", ["D1/", "D1/F.TXT"], "{drive}\\D1\\", 4,
            not_deleted("{drive}\\D1\\F.TXT"), drives=("cdrom",)),
    # DOS 2.0 fails every call on a doubled separator, and FreeDOS the removal
    # of a directory named with a trailing one: a run of separators past the
    # first character is one separator in the pattern, the names deleted and
    # the directories removed, and a message names what DOS was asked.
    DosCase("a doubled closing separator clears and removes the directory", OBJ_TREE,
            "{drive}\\DS\\OBJ\\\\", 3, [], ["DS/", "DS/F.TXT"], drives=EVERY_DISK),
    DosCase("a batch variable's closing separator before the wildcard", OBJ_TREE,
            "%OBJ%\\*.*", 3, [], ["DS/", "DS/F.TXT"], drives=EVERY_DISK,
            environment=(("OBJ", "{drive}\\DS\\OBJ\\"),)),
    DosCase("runs of mixed separators name the directory by their first",
            ["DS/", "DS/OBJ/", "DS/OBJ/F.TXT", "DS/OBJ/SUB/"], "{drive}\\\\DS//OBJ\\/X", 2,
            not_removed("{drive}\\DS/OBJ"), ["DS/", "DS/OBJ/", "DS/OBJ/SUB/"], drives=EVERY_DISK),
    DosCase("a file after a run of separators is named with one",
            ["D1/", "D1/A.TXT", "D1/RO.TXT:r"], "D1\\\\\\X", 4, not_deleted("D1\\RO.TXT"),
            ["D1/", "D1/RO.TXT"], drives=("floppy", "hdd")),
    DosCase("a leading pair of separators stays as typed", ["D1/", "D1/F.TXT", "D1/SUB/"],
            "\\\\D1\\X", 2, not_removed("\\\\D1"), ["D1/", "D1/SUB/"], drives=EVERY_DISK),
]

# The root of the system's drive, the one COMSPEC names, holds only system
# files: nothing there is found or deleted, however the path reaches it, and
# the walk goes on as usual. The emulator's own COMSPEC names Z:, so each run
# names the drive under test and the emulator's value comes back after it. A
# directory in that root is still one, and is cleared like any other.
DOSBOX_COMSPEC = "Z:\\COMMAND.COM"
SYSTEM_TREE = ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/B.TXT", "D1/D2/"]
ON_SYSTEM = (("COMSPEC", "{drive}\\COMMAND.COM"),)
SYSTEM_ROOT_CASES = [
    DosCase("the system's root by a leading separator", SYSTEM_TREE, "\\X", 1, [],
            environment=ON_SYSTEM),
    DosCase("the system's root by a leading separator from a subdirectory", SYSTEM_TREE,
            "\\X", 1, [], cwd="D1", environment=ON_SYSTEM),
    DosCase("the system's root by drive and separator", SYSTEM_TREE, "{drive}\\X", 2,
            not_removed("{drive}"), environment=ON_SYSTEM),
    DosCase("the system's root by drive and separator from a subdirectory", SYSTEM_TREE,
            "{drive}\\X", 2, not_removed("{drive}"), cwd="D1",
            environment=ON_SYSTEM),
    DosCase("the system's root by its drive alone", SYSTEM_TREE, "{drive}X", 1, [],
            environment=ON_SYSTEM),
    DosCase("the system's root by a bare name", SYSTEM_TREE, "X", 1, [], environment=ON_SYSTEM),
    DosCase("the system's root by a parent from a first-level directory", SYSTEM_TREE,
            "..\\X", 2, not_removed(".."), cwd="D1", environment=ON_SYSTEM),
    DosCase("the system's root by a directory and its parent", SYSTEM_TREE, "D1\\..\\X", 2,
            not_removed("D1\\.."), environment=ON_SYSTEM),
    DosCase("the system's root by a lower-case drive", SYSTEM_TREE, "{ldrive}\\X", 2,
            not_removed("{ldrive}"), environment=ON_SYSTEM),
    DosCase("the system's root from another drive", SYSTEM_TREE, "{drive}\\X", 2,
            not_removed("{drive}"), environment=ON_SYSTEM, current="C"),
    DosCase("COMSPEC with a lower-case drive", SYSTEM_TREE, "{drive}\\X", 2,
            not_removed("{drive}"),
            environment=(("COMSPEC", "{ldrive}\\COMMAND.COM"),), current="C"),
    DosCase("without COMSPEC the current drive is the system's", SYSTEM_TREE, "\\X", 1, [],
            environment=(("COMSPEC", ""),)),
    DosCase("a COMSPEC without a drive means the current one", SYSTEM_TREE, "\\X", 1, [],
            environment=(("COMSPEC", "COMMAND.COM"),)),
    # Cleared as any root that is not the system's.
    DosCase("COMSPEC= inside another variable's name is no COMSPEC", SYSTEM_TREE, "\\X", 1, [],
            ["D1/", "D1/B.TXT", "D1/D2/"],
            environment=(("COMSPEC", ""), ("XCOMSPEC", "{drive}\\COMMAND.COM"),
                         ("COMSPEC", DOSBOX_COMSPEC))),
    DosCase("COMSPEC naming another drive leaves this root as any other", SYSTEM_TREE, "\\X",
            1, [], ["D1/", "D1/B.TXT", "D1/D2/"], environment=(("COMSPEC", "C:\\COMMAND.COM"),)),
    # Directories of the system's drive are cleared as usual.
    DosCase("a directory of the system's drive", SYSTEM_TREE, "{drive}\\D1\\X", 2,
            not_removed("{drive}\\D1"),
            ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"], environment=ON_SYSTEM),
    DosCase("a directory of the system's drive, then the climb", SYSTEM_TREE,
            "D1\\D2\\X", 3, [], ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/B.TXT"],
            environment=ON_SYSTEM),
    DosCase("a directory of the system's drive by its current directory", SYSTEM_TREE, "X", 1,
            [], ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"], cwd="D1",
            environment=ON_SYSTEM),
    DosCase("a directory of the system's drive through a parent", SYSTEM_TREE,
            "D1\\D2\\..\\X", 2, not_removed("D1\\D2\\.."),
            ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"], environment=ON_SYSTEM),
    DosCase("a directory of the system's drive after a doubled separator", SYSTEM_TREE,
            "D1\\\\X", 2, not_removed("D1"),
            ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"], environment=ON_SYSTEM),
    DosCase("a directory in the system's root is still a directory", SYSTEM_TREE,
            "{drive}\\D1", 6, names_directory("{drive}\\D1"), environment=ON_SYSTEM),
]
for case in SYSTEM_ROOT_CASES:
    if case.drives == ("floppy",):
        case.drives = EVERY_DISK
DOS_CASES += SYSTEM_ROOT_CASES

# The root of the drive DOS started from keeps its files like COMSPEC's, even
# where COMSPEC names another drive. The emulator starts from C: (3305h
# answers DL=3) while its COMSPEC names Z:, so these runs are on C:, which
# holds the programs and the batch file: each has a session of its own, and
# its fixture lies beside them.
BOOT_TREE = ["KERNEL.SYS", "FDCONFIG.SYS", "D1/", "D1/F.TXT"]
BOOT_CASES = [
    DosCase("the boot drive's root by drive and separator", BOOT_TREE, "C:\\X", 2,
            not_removed("C:")),
    DosCase("the boot drive's root by a leading separator from a subdirectory", BOOT_TREE,
            "\\X", 1, [], cwd="D1"),
    DosCase("the boot drive's root without COMSPEC from another drive", BOOT_TREE, "C:\\X", 2,
            not_removed("C:"), environment=(("COMSPEC", ""),), current="Z"),
    DosCase("a directory of the boot drive is cleared as usual", BOOT_TREE, "C:\\D1\\X", 3,
            [], ["KERNEL.SYS", "FDCONFIG.SYS"]),
]


def environment_lines(settings, letter):
    """The SET lines before a run and those that undo them after it: COMSPEC
    goes back to the emulator's own, any other name is unset."""
    before = ["SET %s=%s" % (name, fill_drive(value, letter)) for name, value in settings]
    names = dict.fromkeys(name for name, _ in settings)
    after = ["SET %s=%s" % (name, DOSBOX_COMSPEC if name == "COMSPEC" else "") for name in names]
    return before, after


# A shell that does not cut a long line (FreeDOS's) gives the real length,
# up to 253, and the first 127 bytes with no carriage return; the byte after
# them is the program's own. Every length byte from 126 up is a cut line,
# whatever the image holds there, so each is tried, with a path whose
# directory part would be cleared if it were taken.
RAW_PATH = "D1\\" + "X" * 124
RAW_LENGTHS = range(126, 256)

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
    from the same batch line."""

    def __init__(self, name, tail, status, output, disk=None, left=None, seen=None):
        self.name = name
        self.tail = tail
        self.status = status
        self.output = None if output is None else b"".join(line.encode() + b"\r\n"
                                                           for line in output)
        self.disk = disk
        self.left = left
        self.seen = seen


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
    printed = b"".join(line.encode() + b"\r\n" for line in child_output)
    run.output = printed + b"P" * (PARENT_BYTES - len(printed))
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


def table_run(case, kind):
    """The run of a shared case on a fresh disk of kind."""
    letter = DRIVE_LETTERS[kind]
    plain = [split_entry(e)[0] for e in case.fixture]
    left = sorted(plain if case.left is None else case.left)
    run = Run("%s (%s)" % (case.name, kind),
              " ".join(quote(fill_drive(a, letter)) for a in case.args), case.status,
              [fill_drive(line, letter) for line in case.output], left=left)
    return lambda session: session.add_on(kind, run, case.fixture, case.cwd)


def dos_run(case, kind):
    """The run of a DOS case on a fresh disk of kind."""
    letter = DRIVE_LETTERS[kind]
    plain = sorted(split_entry(e)[0] for e in case.fixture)
    output = None if case.output is None else [fill_drive(line, letter) for line in case.output]
    run = Run("%s (%s)" % (case.name, kind), fill_drive(case.tail, letter), case.status, output,
              left=plain if case.left is None else sorted(case.left), seen=case.seen)
    before, after = environment_lines(case.environment, letter)
    return lambda session: session.add_on(kind, run, case.fixture, case.cwd, before, after,
                                          redirection=case.redirection, current=case.current)


def boot_run(case):
    """The run of a boot-drive case on C:, whose root keeps the harness's
    programs, its batch file and its two folders besides the case's own."""
    def add(session):
        make_tree(session.c_drive, case.fixture)
        harness = listing(session.c_drive) + ["CASES.BAT"]
        left = [e for e in harness if e not in case.fixture] + (
            case.fixture if case.left is None else case.left)
        run = Run(case.name, case.tail, case.status, case.output, ("boot", session.c_drive),
                  sorted(left))
        before, after = environment_lines(case.environment, "C")
        session.add(run, "C", case.cwd, before, after, current=case.current)
    return add


def dos2_run(case):
    """The run of an MS-DOS 2.0 case under OTHERDOS.COM, on a fresh floppy."""
    plain = sorted(split_entry(e)[0] for e in case.fixture)
    run = Run(case.name, None, case.status, case.output,
              left=plain if case.left is None else sorted(case.left))
    before, after = environment_lines(case.environment, "A")
    return floppy_run(run, case.fixture, cwd=case.cwd, before=before, after=after,
                      command="C:\\OTHERDOS.COM > {output} FPD C:\\ZAPDIR.EXE "
                      + fill_drive(case.tail, "A"))


def raw_tail_run(length):
    """A tail of length byte length, handed over by RAWTAIL.COM. Every length
    shares one disk, as a fresh one per length would cost seconds: a length
    that slipped through would clear D1, which the listing of every run then
    shows, and its own status names the run."""
    def add(session):
        image = os.path.join(session.c_drive, "IMG", "SWEEP.IMG")
        if not os.path.exists(image):
            make_image(image, TREE, session.content)
        name = "T%03d.BIN" % length
        with open(os.path.join(session.c_drive, name), "wb") as f:
            f.write(bytes([length]) + RAW_PATH.encode())
        run = Run("a tail of length byte %d without a carriage return" % length, None, 6,
                  too_long(RAW_PATH[:min(length, 127)]), ("image", image), sorted(TREE))
        session.add(run, "A", "", ["IMGMOUNT A C:\\IMG\\SWEEP.IMG -t floppy"], ["MOUNT -u A"],
                    command="C:\\RAWTAIL.COM > {output} C:\\%s C:\\ZAPDIR.EXE" % name)
    return add


def floppy_run(run, fixture, **options):
    return lambda session: session.add_on("floppy", run, fixture, **options)


# The answers OTHERDOS.COM gives to 3305h, and what clearing A:\ leaves.
BOOT_ANSWER_TREE = ["KERNEL.SYS", "COMMAND.COM", "D1/", "D1/B.TXT"]
BOOT_ANSWERS = [
    ("MS-DOS 2.0's boot-drive answer: AL=FFh, DL as it was", "F", ["D1/", "D1/B.TXT"]),
    ("AL=FFh with DL naming the drive is no boot drive", "F1", ["D1/", "D1/B.TXT"]),
    ("DL naming the drive is the boot drive", "1", sorted(BOOT_ANSWER_TREE)),
]


# MS-DOS 2.0 under the emulator, as OTHERDOS.COM makes it answer (FPD), on a
# floppy as A:. It refuses every call on a doubled separator and most
# trailing ones, which the emulator accepts, and answers "DIR\." and "DIR\.."
# in a subdirectory with its "." and ".." entries, where the emulator's disk
# images give DIR's own name and nothing.
DOS2_ON_SYSTEM = (("COMSPEC", "A:\\COMMAND.COM"),)
DOS2_TREE = ["COMMAND.COM", "SUB/", "SUB/G.TXT", "SUB/D/", "SUB/D/F.TXT"]
DOS2_CASES = [
    DosCase("MS-DOS 2.0: a directory of the system's drive", DOS2_TREE, "A:\\SUB\\D\\X", 3, [],
            ["COMMAND.COM", "SUB/", "SUB/G.TXT"], environment=DOS2_ON_SYSTEM),
    DosCase("MS-DOS 2.0: a directory of the system's drive by its current directory", DOS2_TREE,
            "X", 1, [], ["COMMAND.COM", "SUB/", "SUB/G.TXT", "SUB/D/"], cwd="SUB/D",
            environment=DOS2_ON_SYSTEM),
    DosCase("MS-DOS 2.0: the system's root", DOS2_TREE, "A:\\X", 2, not_removed("A:"),
            environment=DOS2_ON_SYSTEM),
    DosCase("MS-DOS 2.0: the system's root by its current directory", DOS2_TREE, "X", 1, [],
            environment=DOS2_ON_SYSTEM),
    DosCase("MS-DOS 2.0: a doubled closing separator clears and removes the directory", OBJ_TREE,
            "{drive}\\DS\\OBJ\\\\", 3, [], ["DS/", "DS/F.TXT"]),
    DosCase("MS-DOS 2.0: a batch variable's closing separator before the wildcard", OBJ_TREE,
            "%OBJ%\\*.*", 3, [], ["DS/", "DS/F.TXT"], environment=(("OBJ", "A:\\DS\\OBJ\\"),)),
    DosCase("MS-DOS 2.0: runs of mixed separators",
            ["DS/", "DS/OBJ/", "DS/OBJ/F.TXT", "DS/OBJ/SUB/"], "{drive}\\\\DS//OBJ\\/X", 2,
            not_removed("A:\\DS/OBJ"), ["DS/", "DS/OBJ/", "DS/OBJ/SUB/"]),
    # Kept as typed, and refused by every call: nothing is touched.
    DosCase("MS-DOS 2.0: a leading pair of separators", ["D1/", "D1/F.TXT"], "\\\\D1\\X", 2,
            not_removed("\\\\D1"), ["D1/", "D1/F.TXT"]),
]


def zapdir_rows():
    # DOS 1 has no services the program needs: it ends at once, silently.
    rows = [Row("DOS 1 ends at once",
                floppy_run(Run("DOS 1 ends at once", "D1\\", 0, [], left=["D1/", "D1/F.TXT"]),
                           ["D1/", "D1/F.TXT"], before=["VER SET 1 0"], after=["VER SET 5 0"]))]
    for case in CASES:
        if case.only not in (None, "dos") or case.many:
            continue
        kinds = ["floppy", "hdd"]
        if all(split_entry(e)[1] == "" for e in case.fixture):
            kinds.append("folder")
        rows += [Row("%s (%s)" % (case.name, kind), table_run(case, kind)) for kind in kinds]
    rows += [Row("%s (%s)" % (case.name, kind), dos_run(case, kind))
             for case in DOS_CASES for kind in case.drives]
    rows += [Row("a tail of length byte %d without a carriage return" % length,
                 raw_tail_run(length)) for length in RAW_LENGTHS]
    rows += [
        # A silent run must leave the parent's file as it found it.
        Row("a parent's file shared with a silent run",
            floppy_run(parent_run("a parent's file shared with a silent run", [], 3, []),
                       ["D1/", "D1/F.TXT"], command="C:\\PARENT.COM {output} C:\\ZAPDIR.EXE D1\\")),
        # A message that cannot be written, standard output being closed,
        # leaves the status to tell what happened to the files.
        Row("closed output, a file that stays",
            floppy_run(Run("closed output, a file that stays", None, 4, None,
                           left=["D1/", "D1/RO.TXT"]),
                       ["D1/", "D1/RO.TXT:r"], command="C:\\PARENT.COM - C:\\ZAPDIR.EXE D1\\")),
        Row("closed output, the usage text",
            floppy_run(Run("closed output, the usage text", None, 0, None, left=["D1/"]), ["D1/"],
                       command="C:\\PARENT.COM - C:\\ZAPDIR.EXE")),
    ]
    # DOS before 4.0 answers 3305h with AL=FFh: no boot drive, whatever DL
    # holds, so only COMSPEC's drive (Z: here) keeps its root; a DL without
    # AL=FFh names the boot drive.
    rows += [Row(name, floppy_run(Run(name, None, 2, not_removed("A:"), left=left),
                                  BOOT_ANSWER_TREE,
                                  command="C:\\OTHERDOS.COM > {output} %s C:\\ZAPDIR.EXE A:\\X"
                                  % answer))
             for name, answer, left in BOOT_ANSWERS]
    rows += [Row(case.name, dos2_run(case)) for case in DOS2_CASES]
    return rows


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


def test_mz_header(dos_program):
    check_header(*dos_program)


@pytest.mark.parametrize("row", row_params(zapdir_rows()))
def test_run(row_faults, row):
    no_faults(row_faults[row.name])


# Not "row", so that the shared session never holds these runs.
@pytest.mark.parametrize("boot_row", row_params([Row(case.name, boot_run(case))
                                                 for case in BOOT_CASES]))
def test_boot_drive_run(dos_program, boot_row):
    no_faults(session_faults(None, dos_program[0], "ZAPDIR.EXE", rows=[boot_row])[boot_row.name])
