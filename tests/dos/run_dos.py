"""Runs ZAPDIR.EXE under the DOS emulator and judges it from the files it leaves.

One emulator session runs every case: a known probe program first, so that a
broken emulator never looks like a pass, then the shared behaviour table and
the DOS cases of its own. Each run gets a disk of its own, mounted alone: a
FAT12 floppy image as A: and a FAT16 hard-disk image as E:, both read back
with mtools afterwards, and, for cases without DOS attributes, a host folder
as D:. The DOS cases add host folders mounted as a CD-ROM, command tails typed
exactly as a user types them, runs with COMSPEC naming the drive under test,
a parent program that shares its open file with Zapdir, one that hands it
a raw command tail longer than DOS's shell ever writes, one that answers
some calls as MS-DOS 2.0 does (on a damaged root too, and after Ignore at the
critical-error prompt, with the calls counted), and one that answers as a
Japanese DOS does. The batch file appends each run's errorlevel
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
import struct
from dataclasses import dataclass

import pytest

from cases import CASES, TREE
from double_byte_cases import DOUBLE_BYTE_CASES, LONE_LEAD, shown, typed
from emulator import (DRIVE_LETTERS, Row, Run, check_header, fill_drive, make_image,
                      parent_run, quote, row_params, session_faults)
from harness import listing, make_tree, no_faults, printed, split_entry
from messages import names_directory, not_deleted, not_removed, not_valid, too_long

# The program that the fixtures of tests/conftest.py give this suite.
DOS_PROGRAM = "ZAPDIR"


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
    DosCase("the system's root by a leading separator", SYSTEM_TREE, "\\X", 1, []),
    DosCase("the system's root by a leading separator from a subdirectory", SYSTEM_TREE,
            "\\X", 1, [], cwd="D1"),
    DosCase("the system's root by drive and separator", SYSTEM_TREE, "{drive}\\X", 2,
            not_removed("{drive}")),
    DosCase("the system's root by drive and separator from a subdirectory", SYSTEM_TREE,
            "{drive}\\X", 2, not_removed("{drive}"), cwd="D1"),
    DosCase("the system's root by its drive alone", SYSTEM_TREE, "{drive}X", 1, []),
    DosCase("the system's root by a bare name", SYSTEM_TREE, "X", 1, []),
    DosCase("the system's root by a parent from a first-level directory", SYSTEM_TREE,
            "..\\X", 2, not_removed(".."), cwd="D1"),
    DosCase("the system's root by a directory and its parent", SYSTEM_TREE, "D1\\..\\X", 2,
            not_removed("D1\\..")),
    DosCase("the system's root by a lower-case drive", SYSTEM_TREE, "{ldrive}\\X", 2,
            not_removed("{ldrive}")),
    DosCase("the system's root from another drive", SYSTEM_TREE, "{drive}\\X", 2,
            not_removed("{drive}"), current="C"),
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
            not_removed("{drive}\\D1"), ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"]),
    DosCase("a directory of the system's drive, then the climb", SYSTEM_TREE,
            "D1\\D2\\X", 3, [], ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/B.TXT"]),
    DosCase("a directory of the system's drive by its current directory", SYSTEM_TREE, "X", 1,
            [], ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"], cwd="D1"),
    DosCase("a directory of the system's drive through a parent", SYSTEM_TREE,
            "D1\\D2\\..\\X", 2, not_removed("D1\\D2\\.."),
            ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"]),
    DosCase("a directory of the system's drive after a doubled separator", SYSTEM_TREE,
            "D1\\\\X", 2, not_removed("D1"), ["AUTOEXEC.BAT", "COMMAND.COM", "D1/", "D1/D2/"]),
    DosCase("a directory in the system's root is still a directory", SYSTEM_TREE,
            "{drive}\\D1", 6, names_directory("{drive}\\D1")),
]
# Every row runs on every disk, and one that sets no variable of its own runs
# with COMSPEC naming the drive under test.
for case in SYSTEM_ROOT_CASES:
    if case.drives == ("floppy",):
        case.drives = EVERY_DISK
    case.environment = case.environment or ON_SYSTEM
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


def dos2_run(case, answer="FPD"):
    """The run of an MS-DOS 2.0 case under OTHERDOS.COM ANSWER, on a fresh
    floppy."""
    plain = sorted(split_entry(e)[0] for e in case.fixture)
    tail = fill_drive(case.tail, "A")
    run = Run(case.name, tail, case.status, case.output,
              left=plain if case.left is None else sorted(case.left))
    before, after = environment_lines(case.environment, "A")
    return floppy_run(run, case.fixture, cwd=case.cwd, before=before, after=after,
                      command="C:\\OTHERDOS.COM > {output} %s C:\\ZAPDIR.EXE %s" % (answer, tail))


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


# A root directory that lists "." and ".." entries, as a damaged disk's does,
# makes MS-DOS 2.0 answer a root's "." and ".." as a subdirectory's (FPR). A
# path whose directory part is a drive's root by its text keeps that root's
# files whatever the answers. The text of a relative path cannot tell, and the
# answers count: a subdirectory is cleared as usual, while the damaged root
# itself passes for a subdirectory, as on MS-DOS 2.0 itself.
DAMAGED_TREE = ["COMMAND.COM", "KEEP.TXT", "D1/", "D1/F.TXT"]
DAMAGED_ROOT_CASES = [
    DosCase("a damaged root by drive and separator", DAMAGED_TREE, "A:\\X", 2,
            not_removed("A:"), environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root by a leading separator", DAMAGED_TREE, "\\X", 1, [],
            environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root by a leading separator from a subdirectory", DAMAGED_TREE, "\\X", 1,
            [], cwd="D1", environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root through its own dot", DAMAGED_TREE, "A:\\.\\X", 2,
            not_removed("A:\\."), environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root through its own dot-dot", DAMAGED_TREE, "A:\\..\\X", 2,
            not_removed("A:\\.."), environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root's subdirectory", DAMAGED_TREE, "A:\\D1\\X", 3, [],
            ["COMMAND.COM", "KEEP.TXT"], environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root's subdirectory by its current directory", DAMAGED_TREE, "X", 1, [],
            ["COMMAND.COM", "KEEP.TXT", "D1/"], cwd="D1", environment=DOS2_ON_SYSTEM),
    DosCase("a damaged root by its current directory passes for a subdirectory", DAMAGED_TREE,
            "X", 1, [], ["D1/", "D1/F.TXT"], environment=DOS2_ON_SYSTEM),
]


# Ignore at the critical-error prompt makes DOS report each failed deletion
# as done (OTHERDOS.COM I): the files stay, and so does the listing. Within a
# few passes the run ends as a failed deletion, its one line naming a file
# that stayed, having asked DOS to delete each file and searched the
# directory PASSES_AT_MOST times at most. Each case's figure is the number of
# other searches, the look-up of a last component.
PASSES_AT_MOST = 3
IGNORED_CASES = [
    (DosCase("Ignore at the prompt: a directory of two files",
             ["D1/", "D1/A.TXT", "D1/B.TXT"], "D1\\", 4, None), 0),
    (DosCase("Ignore at the prompt: a subdirectory's one file, then the climb",
             ["D1/", "D1/D2/", "D1/D2/F.TXT"], "D1\\D2\\X", 4, None), 1),
]


def deletions_ignored(name, files, lookups):
    """A Run's check: the output names one of files (in DOS form) as not
    deleted, and COUNT.COM, which writes the child's 4Dh word and then a 32-bit
    count for each function into C:\\OUT\\name, saw no more deletions and
    searches than PASSES_AT_MOST passes and lookups make."""
    def check(out, output):
        faults = []
        if output not in [printed(not_deleted(f), "\r\n") for f in files]:
            faults.append("output %r names none of %s as not deleted" % (output, files))
        try:
            data = open(os.path.join(out, name), "rb").read()
        except FileNotFoundError:
            return faults + ["COUNT.COM wrote no counts"]
        if len(data) != 2 + 256 * 4:
            return faults + ["COUNT.COM wrote %d bytes" % len(data)]
        counts = struct.unpack("<256I", data[2:])
        most = (PASSES_AT_MOST * len(files), PASSES_AT_MOST + lookups)
        if counts[0x41] > most[0] or counts[0x4e] > most[1]:
            faults.append("41h asked %d times and 4Eh %d, at most %d and %d expected"
                          % ((counts[0x41], counts[0x4e]) + most))
        return faults
    return check


def ignored_run(case, lookups, name):
    """The run of an Ignore case under OTHERDOS.COM I, with COUNT.COM between
    it and the program counting into C:\\OUT\\name, on a fresh floppy."""
    files = [e.replace("/", "\\") for e in case.fixture if not e.endswith("/")]
    run = Run(case.name, case.tail, case.status, None, left=sorted(case.fixture),
              check=deletions_ignored(name, files, lookups))
    return floppy_run(run, case.fixture,
                      command="C:\\OTHERDOS.COM > {output} I C:\\COUNT.COM C:\\OUT\\%s "
                      "C:\\ZAPDIR.EXE %s" % (name, case.tail))


def double_byte_run(case, kind):
    """The run of a double-byte case under DBCSDOS.COM on a fresh disk of kind:
    any lone lead byte that reaches DOS, and that the tail did not end with,
    ends the run with LONE_LEAD_REACHED_DOS."""
    letter = DRIVE_LETTERS[kind]
    tail = fill_drive(case.tail, letter)
    fixture = [typed(e) for e in case.fixture]
    plain = [split_entry(e)[0] for e in fixture]
    run = Run("%s (%s)" % (case.name, kind), tail, case.status, [],
              left=sorted(plain if case.left is None else [typed(e) for e in case.left]))
    run.output = b"".join(shown(fill_drive(line, letter)) + b"\r\n" for line in case.output)
    check = "-" if tail.endswith(LONE_LEAD) else "L"
    return lambda session: session.add_on(
        kind, run, fixture, typed(case.cwd),
        command="C:\\DBCSDOS.COM > {output} %s C:\\ZAPDIR.EXE %s" % (check, typed(tail)))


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
    rows += [Row(case.name, dos2_run(case, "FPR")) for case in DAMAGED_ROOT_CASES]
    rows += [Row(case.name, ignored_run(case, lookups, "COUNT%d.BIN" % n))
             for n, (case, lookups) in enumerate(IGNORED_CASES)]
    rows += [Row("double-byte DOS: %s (%s)" % (case.name, kind), double_byte_run(case, kind))
             for case in DOUBLE_BYTE_CASES for kind in case.drives]
    return rows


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
