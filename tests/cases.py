"""Zapdir's behaviour, one case a row, shared by the native and the DOS runs.

fixture: entries from the drive root, '/' separated. "D1/" is a directory,
"D1/F.TXT" a file. A suffix gives a kind or attribute: ":r" read-only,
":h" hidden, ":s" system (DOS attributes), ":w" writable by the group alone, ":p" a FIFO, ":l=TARGET" a
symbolic link to TARGET, ":i" a writable file that the system itself refuses to
delete (host kinds).
args: the arguments in DOS form. "{root}" is the drive root as an absolute
path without a trailing separator ("A:" on a DOS disk, "Z:\\tmp\\..." on the
host), "{drive}" the drive designator alone; "{unc}" (Windows) the same root
as a share, without the UNC path's leading "\\\\".
left: the sorted entries left afterwards, or None when nothing may change.
only: None for every build, "native", "dos" or "windows" for one of them,
"host" for the two with long names (native and windows).
tail: for a Windows case, the raw command-line tail that the program gets
instead of args, to test how the C runtime splits it.
xfail: for a Windows case, a known fault of Wine (known_fault): the
expectation is what Windows does; the mark, pytest's strict xfail, holds what
Wine gives instead. The Wine run reports exactly that as an expected failure,
any other fault as a failure and, once Wine no longer gives it, the pass as a
failure.
The Windows runs are under Wine, whose view of the host's entries differs
from the native programs' (measured, Wine 8): a dot-file is hidden, a file
that nobody may write is read-only, a FIFO and a link to a file look like
plain files, a link to a directory looks like a directory, and a dangling link
is not listed at all.
"""
from dataclasses import dataclass

import pytest

import messages
from messages import (USAGE, followed, names_directory, not_checked, not_deleted,  # noqa: F401
                      not_removed, not_valid, too_long)


@dataclass
class Case:
    name: str
    fixture: list
    args: list
    status: int
    output: list
    left: list = None
    cwd: str = ""
    only: str = None
    many: tuple = None  # (directory, count): that many empty files besides the fixture
    tail: str = None
    xfail: pytest.MarkDecorator = None


class FaultAsKnown(Exception):
    """A run gave exactly the fault that its case's mark names."""


def known_fault(reason, status, output, left=None):
    """The mark of a case that a platform fails for reason, giving status,
    output and entries left (None: nothing changed) in place of the case's
    own: the run raises FaultAsKnown when it gives exactly these, and only
    that counts as the expected failure."""
    return pytest.mark.xfail(reason=reason, strict=True, raises=FaultAsKnown,
                             gives=(status, output, left))


def case_params(cases, builds):
    """The cases for builds (the values of only that a run takes, besides
    None), each named by its case and marked as its case is."""
    return [pytest.param(case, id=case.name, marks=[case.xfail] if case.xfail else [])
            for case in cases if case.only in (None,) + tuple(builds)]


VERSION = [messages.VERSION]

TREE = ["A.TXT", "D1/", "D1/B.TXT", "D1/C.DAT"]


LONGEST = "D1\\" + "X" * 124
TOO_LONG = "D1\\" + "X" * 125
# Every character of this one is directory part, so its wildcard and every
# name found in it go after all 127 of them.
DEEPEST = "D1\\" + "X" * 123 + "\\"

# Habits from other programs: a switch ('/' and one character, or /HELP) or an
# option (anything after '-') shows the usage, or the version, and touches
# nothing, wherever it is typed. Each runs in D1, whose files a path taken for
# a name would clear, and beside a root whose files a switch taken for a path
# would clear.
HABITS = ["/?", "/Y", "/S", "/Q", "/H", "/y", "//", "/HELP", "/help", "-?", "-h", "-H", "--help",
          "--HeLp", "-rf", "-v", "-V", "-f", "-", "--", "--HEL", "-?X", "-x\\"]

CASES = [Case("no argument", TREE, [], 0, USAGE)]
CASES += [Case("habit %s" % habit, TREE, [habit], 0, USAGE, cwd="D1") for habit in HABITS]
CASES += [
    Case("habit --version", TREE, ["--version"], 0, VERSION, cwd="D1"),
    Case("habit --VERSION", TREE, ["--VERSION"], 0, VERSION, cwd="D1"),
    Case("habit -rf before a path", TREE, ["-rf", "D1\\"], 0, USAGE),
    Case("habit /Y before a path", TREE, ["/Y", "D1\\"], 0, USAGE, cwd="D1"),
    Case("habit: an unset variable gives an empty path", TREE, [""], 6, not_valid(""),
         cwd="D1"),
    Case("an empty path before a real one", TREE, ["", "D1\\"], 6, not_valid("")),
    Case("a name beginning with '-' is named ./-x", ["-X", "D1/", "D1/B.TXT"], ["./-X"], 2,
         not_removed("."), ["D1/", "D1/B.TXT"]),
    Case("a dash inside a path is a path", ["D1/", "D1/-X"], ["D1\\-X"], 3, [], []),
    Case("help text inside a path is a path", ["D1/", "D1/B.TXT"], ["D1\\/?"], 3, [], []),
    # Switches, options and empty arguments after the path are ignored
    # everywhere, as a DEL habit's "/Y" or an unset variable leaves them.
    Case("a switch after the path is ignored", TREE, ["D1\\", "/Y"], 3, [], ["A.TXT"]),
    Case("/HELP after the path is ignored", TREE, ["D1\\", "/HeLp"], 3, [], ["A.TXT"]),
    Case("an option after the path is ignored", TREE, ["D1\\", "-f"], 3, [], ["A.TXT"]),
    Case("an empty argument after the path is ignored", TREE, ["D1\\", ""], 3, [], ["A.TXT"]),
    Case("switches, options and empty arguments after the path are ignored", TREE,
         ["D1\\", "/Y", "", "--", "/q", "-rf"], 3, [], ["A.TXT"]),
    # DOS names hold no blanks and the command line reaches the program
    # whole, so DOS reads the first argument alone.
    Case("only the first argument counts", ["D1/", "D1/B.TXT", "D2/", "D2/C.TXT"],
         ["D1\\", "D2\\"], 3, [], ["D2/", "D2/C.TXT"], only="dos"),
]
# A shell splits an unquoted path at its blanks and expands its wildcards:
# the first argument alone would clear the current directory, or another
# one. On a host any further argument but a switch, an option or an empty one
# refuses the run, whatever the disk holds, and nothing is touched.
SPLIT_TREE = ["A.TXT", "A B.TXT", "D1/", "D1/B.TXT", "MY BUILD/", "MY BUILD/OBJ/",
              "MY BUILD/OBJ/X.O"]
# The user is in SRC, one folder off from MY BUILD.
OFF_TREE = ["SRC/", "SRC/README", "SRC/MAIN.C", "MY BUILD/", "MY BUILD/OBJ/", "MY BUILD/OBJ/X.O"]
BUILD_TREE = ["BUILD/", "BUILD/MAKEFILE", "BUILD/A.O", "BUILD/MY FILES/", "BUILD/MY FILES/OBJ/",
              "BUILD/MY FILES/OBJ/X.O", "BUILD/MY OBJECTS/", "BUILD/MY OBJECTS/Y.O"]
LOGS = ["BUILD-%03d.LOG" % i for i in range(300)]
SOURCES = ["MODULE%02d.C" % i for i in range(40)]
SOURCE_TREE = ["README", "OBJ/", "OBJ/A.O"] + SOURCES
CASES += [
    Case("further arguments: %s" % name, fixture, args, 6, followed(args[0]), cwd=cwd,
         only=only)
    for name, fixture, args, cwd, only in [
        ("two directories", ["D1/", "D1/B.TXT", "D2/", "D2/C.TXT"], ["D1\\", "D2\\"], "", "host"),
        ("a split path to a directory", SPLIT_TREE, ["MY", "BUILD\\OBJ\\"], "", "host"),
        ("a split path to a file that is not there", SPLIT_TREE, ["MY", "BUILD\\OBJ\\Y.O"], "",
         "host"),
        ("a split path to a directory, from a drive's root", SPLIT_TREE,
         ["{root}\\MY", "BUILD\\OBJ\\"], "", "host"),
        ("a split name of a file", SPLIT_TREE, ["A", "B.TXT"], "", "host"),
        ("a split path's directory named by the first argument", SPLIT_TREE, ["D1\\X", "Y.O"],
         "", "host"),
        ("a split path one folder off", OFF_TREE, ["MY", "BUILD\\OBJ\\"], "SRC", "host"),
        ("a split path one folder off, from its root", OFF_TREE, ["..\\MY", "BUILD\\OBJ\\"], "SRC",
         "host"),
        ("a split path within a directory", BUILD_TREE, ["BUILD\\MY", "FILES\\OBJ\\"], "", "host"),
        ("a split path with two blanks", ["A.TXT", "MY  BUILD/", "MY  BUILD/OBJ/",
                                          "MY  BUILD/OBJ/X.O"], ["MY", "BUILD\\OBJ\\"], "", "host"),
        ("a split path with a tab", ["A.TXT", "MY\tBUILD/", "MY\tBUILD/OBJ/",
                                     "MY\tBUILD/OBJ/X.O"], ["MY", "BUILD\\OBJ\\"], "", "native"),
        ("a split path with a typo", SPLIT_TREE, ["MY", "BIULD\\OBJ\\"], "", "host"),
        ("a split path and 300 expanded logs", ["README", "MY BUILD/", "MY BUILD/OBJ/",
                                                "MY BUILD/OBJ/X.O"] + LOGS,
         ["MY", "BUILD\\OBJ\\"] + LOGS, "", "host"),
        ("40 expanded sources", SOURCE_TREE, ["OBJ\\"] + SOURCES, "", "host"),
        ("1000 numbers", SOURCE_TREE, ["OBJ\\"] + [str(n) for n in range(1, 1001)], "", "host"),
        ("100000 numbers", SOURCE_TREE, ["OBJ\\"] + [str(n) for n in range(1, 100001)], "",
         "native"),
        # The same habits typed at cmd.
        ("a split path, then /Y", SPLIT_TREE, ["{root}\\MY", "BUILD\\OBJ\\", "/Y"], "", "host"),
        ("a split path with a wildcard, then /Q", SPLIT_TREE,
         ["{root}\\MY", "BUILD\\OBJ\\*.*", "/Q"], "", "host"),
        ("a split path to a directory not made yet", SPLIT_TREE, ["{root}\\MY", "BUILD\\OUT\\"],
         "", "host"),
        ("a split path two levels into directories not made yet", SPLIT_TREE,
         ["{root}\\MY", "BUILD\\BIN\\RELEASE\\"], "", "host"),
        ("a split last directory", BUILD_TREE, ["{root}\\BUILD\\MY", "OBJECTS\\"], "", "host"),
        ("a split name within a profile folder",
         ["USERS/", "USERS/NTUSER.DAT", "USERS/ZZ NAME/", "USERS/ZZ NAME/BUILD/",
          "USERS/ZZ NAME/BUILD/OBJ/", "USERS/ZZ NAME/BUILD/OBJ/X.O"],
         ["{root}\\USERS\\ZZ", "NAME\\BUILD\\OBJ\\"], "", "host"),
    ]
]
CASES += [
    # The length limit: 127 characters go on, 128 are refused untouched. A DOS
    # command tail cannot carry either.
    Case("127 characters", TREE, [LONGEST], 3, [], ["A.TXT"], only="host"),
    Case("128 characters", TREE, [TOO_LONG], 6, too_long(TOO_LONG), only="host"),
    Case("127 characters, all of them directory part",
         ["A.TXT", "D1/", "D1/%s/" % ("X" * 123), "D1/%s/B.TXT" % ("X" * 123)], [DEEPEST], 3, [],
         ["A.TXT"], only="host"),
    Case("127 characters of directory part and a file that stays",
         ["D1/", "D1/%s/" % ("X" * 123), "D1/%s/RO.TXT:r" % ("X" * 123)], [DEEPEST], 4,
         not_deleted(DEEPEST + "RO.TXT"), only="host"),
    # The directory part: what is cleared.
    Case("bare name clears the current directory", TREE, ["NAME"], 1, [], ["A.TXT", "D1/"], cwd="D1"),
    Case("drive alone clears the current directory", TREE, ["{drive}NAME"], 1, [], ["A.TXT", "D1/"],
         cwd="D1"),
    Case("trailing separator names the directory", TREE, ["D1\\"], 3, [], ["A.TXT"]),
    Case("file name is ignored", TREE, ["D1\\NOSUCH.TXT"], 3, [], ["A.TXT"]),
    Case("wildcard name is ignored", TREE, ["D1\\*.DAT"], 3, [], ["A.TXT"]),
    Case("12-character names", ["D1/", "D1/ABCDEFGH.TXT", "D1/12345678.123"], ["D1\\"], 3, [],
         []),
    Case("missing directory", TREE, ["NODIR\\F.TXT"], 2,
         not_removed("NODIR")),
    Case("missing directory with separator first", TREE, ["\\NODIR\\F.TXT"], 2,
         not_removed("\\NODIR"), only="dos"),
    # The walk upward.
    Case("empty directory", ["A.TXT", "D1/"], ["D1\\"], 3, [], ["A.TXT"]),
    Case("empty parents go too", ["D1/", "D1/D2/", "D1/D2/D3/", "D1/D2/D3/F.TXT"],
         ["D1\\D2\\D3\\F.TXT"], 3, [], []),
    Case("walk stops silently at a parent in use",
         ["D1/", "D1/OTHER.TXT", "D1/D2/", "D1/D2/F.TXT"], ["D1\\D2\\F"], 3, [],
         ["D1/", "D1/OTHER.TXT"]),
    Case("slashes and mixed separators", ["D1/", "D1/OTHER.TXT", "D1/D2/", "D1/D2/F.TXT"],
         ["D1/D2\\"], 3, [], ["D1/", "D1/OTHER.TXT"]),
    Case("doubled separator", ["A.TXT", "D1/", "D1/B.TXT"], ["D1\\\\F"], 3, [], ["A.TXT"]),
    Case("absolute path", TREE, ["{root}\\D1\\F"], 3, [], ["A.TXT"]),
    Case("absolute path to the root", TREE, ["{root}\\NAME"], 2,
         not_removed("{root}"), ["D1/", "D1/B.TXT", "D1/C.DAT"]),
    Case("relative from a subdirectory", ["D1/", "D1/D2/", "D1/D2/F.TXT"], ["D2\\"], 3, [],
         ["D1/"], cwd="D1"),
    Case("parent component", ["D1/", "D1/F.TXT", "D2/"], ["..\\D1\\"], 3, [], ["D2/"],
         cwd="D2"),
    # Files that stay.
    Case("read-only file", ["D1/", "D1/RO.TXT:r"], ["D1\\"], 4,
         not_deleted("D1\\RO.TXT")),
    Case("read-only file reached by an absolute path", ["D1/", "D1/RO.TXT:r"],
         ["{root}\\D1\\X"], 4, not_deleted("{root}\\D1\\RO.TXT")),
]

# A last component that names a directory names that directory, as every
# other tool reads it: taken for a file name, it would clear the parent, whose
# files nobody named. Zapdir refuses it and touches nothing; a file's name,
# a wildcard or a name that is nothing is ignored as before.
SUBTREE = ["A.TXT", "D1/", "D1/B.TXT", "D1/SUB/", "D1/SUB/S.TXT"]
CASES += [
    Case(name, SUBTREE, [path], 6, names_directory(path), cwd=cwd)
    for name, path, cwd in [
        ("a directory's own name", "D1", ""),
        ("a subdirectory's name", "D1\\SUB", ""),
        ("a subdirectory's name after a slash", "D1/SUB", ""),
        ("a subdirectory's name by an absolute path", "{root}\\D1\\SUB", ""),
        ("a drive and a directory's name", "{drive}D1", ""),
        ("a drive and a subdirectory's name from its parent", "{drive}SUB", "D1"),
        (". at the root", ".", ""),
        (".. at the root", "..", ""),
        (". one level down", ".", "D1"),
        (".. one level down", "..", "D1"),
        (". after a directory", "D1\\.", ""),
        (".. after a directory", "D1\\SUB\\..", ""),
        ("a drive and .", "{drive}.", "D1"),
    ]
]
CASES += [
    Case("a file's own name is still ignored", SUBTREE, ["D1\\B.TXT"], 2,
         not_removed("D1"), ["A.TXT", "D1/", "D1/SUB/", "D1/SUB/S.TXT"]),
    Case("a wildcard that matches a directory names none", ["D1/", "D1/B.TXT", "D1/SUB/"],
         ["D1\\S*"], 2, not_removed("D1"), ["D1/", "D1/SUB/"]),
    Case("a hidden subdirectory's name", ["D1/", "D1/B.TXT", "D1/SUB/:h"], ["D1\\SUB"], 6,
         names_directory("D1\\SUB"), only="dos"),
    Case("a system subdirectory's name", ["D1/", "D1/B.TXT", "D1/SUB/:s"], ["D1\\SUB"], 6,
         names_directory("D1\\SUB"), only="dos"),
    Case("a hidden dot-directory's name", ["D1/", "D1/B.TXT", "D1/.SUB/"], ["D1\\.SUB"], 6,
         names_directory("D1\\.SUB"), only="host"),
    Case("a link to a directory counts as one", ["D1/", "D1/B.TXT", "LINK:l=D1"], ["LINK"], 6,
         names_directory("LINK"), only="host"),
    Case("a dangling link is no directory", ["D1/", "D1/B.TXT", "D1/LINK:l=NOWHERE"],
         ["D1\\LINK"], 3, [], [], only="native"),
]

# The host's own kinds of entry and its drive rule; "host" where Wine sees them
# as the native programs do.
CASES += [
    Case("hidden dot-file stays", ["D1/", "D1/.HIDDEN", "D1/B.TXT"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/.HIDDEN"], only="host"),
    Case("FIFO is not a plain file", ["D1/", "D1/PIPE:p", "D1/B.TXT"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/PIPE"], only="native"),
    Case("link to a file goes, its target stays",
         ["OUT.TXT", "D1/", "D1/LINK:l=../OUT.TXT"], ["D1\\"], 3, [], ["OUT.TXT"],
         only="native"),
    Case("link to a directory goes, its files stay",
         ["OUT/", "OUT/KEEP.TXT", "D1/", "D1/LINK:l=../OUT"], ["D1\\"], 3, [],
         ["OUT/", "OUT/KEEP.TXT"], only="native"),
    Case("dangling link goes", ["D1/", "D1/LINK:l=NOWHERE"], ["D1\\"], 3, [], [],
         only="native"),
    # Deleting the link takes away the path that the names found after it are
    # built on; they must go all the same, whichever order the listing has.
    Case("link to its own directory on the path",
         ["D1/"] + ["D1/F%02d.TXT" % i for i in range(12)] + ["D1/SELF:l=."], ["D1\\SELF\\"],
         2, not_removed("D1\\SELF"), ["D1/"], only="native"),
    Case("linked directory is cleared but not removed",
         ["D1/", "D1/B.TXT", "LINK:l=D1"], ["LINK\\F"], 2,
         not_removed("LINK"), ["D1/", "LINK"], only="host"),
    Case("long name used whole", ["D1/", "D1/ABCDEFGHIJKLMNOPQRSTUVWXYZ.TXT"], ["D1\\"], 3,
         [], [], only="host"),
    Case("long name beside its 12-character prefix",
         ["D1/", "D1/ABCDEFGHIJKL", "D1/ABCDEFGHIJKLMNOP.TXT"], ["D1\\"], 3, [], [],
         only="host"),
    Case("name with a backslash is not found",
         ["D1/", "D1/A\\B", "D1/A/", "D1/A/B"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/A/", "D1/A/B", "D1/A\\B"],
         only="host"),
    # The system's own refusal, not the read-only rule, stops the clearing.
    Case("a file the system refuses to delete", ["D1/", "D1/KEPT.TXT:i"], ["D1\\"], 4,
         not_deleted("D1\\KEPT.TXT"), only="host"),
    # A message is one line, whatever bytes a name holds.
    Case("a control character in a name is shown as ?", ["D1/", "D1/A\nB\x1b:r"], ["D1\\"], 4,
         not_deleted("D1\\A?B?"), only="native"),
    Case("control characters in the path are shown as ?", TREE, ["NO\x01DIR\x7f\\F"], 2,
         not_removed("NO?DIR?"), only="native"),
    Case("names with blanks", ["D 1/", "D 1/B C.TXT"], ["D 1\\"], 3, [], [], only="host"),
    Case("write bit for the group only is not read-only", ["D1/", "D1/G.TXT:w"], ["D1\\"], 3,
         [], [], only="host"),
    Case("lower-case z: drive", TREE, ["{zroot}\\D1\\"], 3, [], ["A.TXT"], only="host"),
    Case("Z: before a relative path", TREE, ["Z:D1\\F"], 3, [], ["A.TXT"], only="host"),
    Case("another drive does not exist, even as a host directory",
         ["Q:/", "Q:/D1/", "Q:/D1/F.TXT"], ["Q:\\D1\\F"], 2,
         not_removed("Q:\\D1"), only="host"),
    # The current directory is never removed, as DOS refuses: a first removal
    # fails as any other, a later one ends the climb silently.
    Case("the current directory is never removed", ["D1/", "D1/B.TXT"], ["..\\D1\\"], 2,
         not_removed("..\\D1"), ["D1/"], cwd="D1", only="host"),
    Case("the current directory by its absolute path", ["D1/", "D1/B.TXT"], ["{root}\\D1\\"],
         2, not_removed("{root}\\D1"), ["D1/"], cwd="D1", only="host"),
    Case("the climb stops at the current directory", ["D1/", "D1/D2/", "D1/D2/B.TXT"],
         ["..\\D1\\D2\\"], 3, [], ["D1/"], cwd="D1", only="host"),
    # A path through a file names no directory: nothing to list, as for one
    # that does not exist.
    Case("a file in place of a directory", TREE, ["A.TXT\\F"], 2,
         not_removed("A.TXT"), only="host"),
    Case("a wildcard in the directory part is no wildcard", TREE, ["D*\\F"], 2,
         not_removed("D*"), only="host"),
]

# On DOS a wildcard in the directory part makes the path not valid: the
# emulator's disk images match it against directory names, so that A:\D*\X
# would clear A:\D1, which nobody named. Refused before anything is touched.
CASES += [
    Case("a wildcard in the directory part is not valid: %s" % path, TREE, [path], 6,
         not_valid(path), only="dos")
    for path in ["{root}\\D*\\X", "D?\\X", "D*\\", "{drive}D1\\..\\D?\\X", "*\\D1\\X",
                 "{drive}*.*\\X", "D1/../D*/X", "?:\\D1\\X"]
]

CASES += [
    # A directory that exists but cannot be listed may hide files that stay.
    Case("a link that loops cannot be listed", ["LOOP:l=LOOP"], ["LOOP\\"], 4,
         not_deleted("LOOP\\*.*"), only="host"),
    # Nor can a name behind it be looked up: it might be a directory.
    Case("a name behind a link that loops cannot be checked", ["LOOP:l=LOOP"], ["LOOP\\F"], 6,
         not_checked("LOOP\\F"), only="host"),
    Case("tens of thousands of files", ["D1/"], ["D1\\"], 3, [], [], only="host",
         many=("D1", 30000)),
]

# DOS disks: attributes that only a FAT disk keeps, the volume label, the
# order in which a FAT directory lists its entries, and the root of the
# drive.
CASES += [
    Case("hidden file stays", ["D1/", "D1/H.TXT:h", "D1/B.TXT"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/H.TXT"], only="dos"),
    Case("system file stays", ["D1/", "D1/S.SYS:s", "D1/B.TXT"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/S.SYS"], only="dos"),
    Case("hidden subdirectory keeps its parent", ["D1/", "D1/SUB/:h", "D1/B.TXT"], ["D1\\"], 2,
         not_removed("D1"), ["D1/", "D1/SUB/"], only="dos"),
    Case("files before a read-only one are gone, those after it stay",
         ["D1/", "D1/A.TXT", "D1/RO.TXT:r", "D1/Z.TXT"], ["D1\\"], 4,
         not_deleted("D1\\RO.TXT"), ["D1/", "D1/RO.TXT", "D1/Z.TXT"], only="dos"),
    Case("read-only file in the root", ["RO.TXT:r", "D1/"], ["\\"], 4,
         not_deleted("\\RO.TXT"), only="dos"),
    Case("root from a subdirectory, label and hidden files stay",
         ["A.TXT", "H.SYS:h", "ABCDEFGH.TXT", "D1/", "D1/B.TXT"], ["\\NAME"], 1, [],
         ["D1/", "D1/B.TXT", "H.SYS"], cwd="D1", only="dos"),
    Case("root by drive and separator from a subdirectory",
         ["A.TXT", "S.SYS:s", "D1/", "D1/B.TXT"], ["{drive}\\NAME"], 2,
         not_removed("{drive}"), ["D1/", "D1/B.TXT", "S.SYS"], cwd="D1",
         only="dos"),
    Case("12-character names in the root", ["ABCDEFGH.TXT", "12345678.123", "D1/"], ["\\"], 1,
         [], ["D1/"], only="dos"),
    Case("12-character directory names", ["ABCDEFGH.DIR/", "ABCDEFGH.DIR/12345678.123/",
                                           "ABCDEFGH.DIR/12345678.123/ABCDEFGH.TXT"],
         ["ABCDEFGH.DIR\\12345678.123\\X"], 3, [], [], only="dos"),
    # On the emulator's host folders a pass skips files whose short aliases
    # are renumbered as others go; the searches after it find them. The run
    # clears the current directory and removes none: on a disk image the
    # emulator keeps a directory that still holds the long names' own entries,
    # which DOS never sees.
    Case("long names that one pass skips",
         ["D1/"] + ["D1/longfilename%d.txt" % i for i in range(20)], ["NAME"], 1, [], ["D1/"],
         cwd="D1", only="dos"),
]

BLANK_AND_PLAIN = ["D /", "D /ONE.TXT", "D /BOTH.TXT", "D/", "D/TWO.TXT", "D/BOTH.TXT"]
DOT_AND_PLAIN = ["D./", "D./ONE.TXT", "D./BOTH.TXT", "D/", "D/TWO.TXT", "D/BOTH.TXT"]

# Windows: Wine's own view of host entries, names that Win32 path rules would
# change, UTF-8 throughout, and the C runtime's splitting of the command line.
CASES += [
    Case("FIFO looks like a file that cannot be deleted", ["D1/", "D1/PIPE:p"], ["D1\\"], 4,
         not_deleted("D1\\PIPE"), only="windows"),
    Case("link to a file goes, its target stays, as on Windows",
         ["OUT.TXT", "D1/", "D1/LINK:l=../OUT.TXT"], ["D1\\"], 3, [], ["OUT.TXT"],
         only="windows",
         xfail=known_fault("Wine 8's DeleteFileW deletes the target of a symbolic link", 2,
                           not_removed("D1"), ["D1/", "D1/LINK"])),
    Case("link to a directory is a directory, so it stays",
         ["OUT/", "OUT/KEEP.TXT", "D1/", "D1/LINK:l=../OUT"], ["D1\\"], 2,
         not_removed("D1"), only="windows"),
    Case("dangling link is not listed, so it stays", ["D1/", "D1/LINK:l=NOWHERE"], ["D1\\"], 2,
         not_removed("D1"), only="windows"),
    Case("device names, a trailing dot and a trailing blank are plain names",
         ["D1/", "D1/NUL", "D1/CON.TXT", "D1/AUX", "D1/X.", "D1/Y "], ["D1\\"], 3, [], [],
         only="windows"),
    Case("255-character name, past MAX_PATH with its directory", ["D1/", "D1/" + "N" * 255],
         ["D1\\"], 3, [], [], only="windows"),
    Case("names beyond ASCII", ["D1/", "D1/R\u00e9sum\u00e9.txt", "D1/\u540d\u524d.TXT", "D1/\U0001f600"],
         ["D1\\"], 3, [], [], only="windows"),
    Case("name beyond ASCII in the message", ["D1/", "D1/R\u00e9\U0001f600.TXT:r"], ["D1\\"], 4,
         not_deleted("D1\\R\u00e9\U0001f600.TXT"), only="windows"),
    Case("argument beyond ASCII", ["A.TXT", "D\u00c9\U0001f600/", "D\u00c9\U0001f600/F.TXT"],
         ["D\u00c9\U0001f600\\"], 3, [], ["A.TXT"], only="windows"),
    # The tail as the program gets it; the message shows the argument as split.
    Case("two backslashes before a closing quote make one", ["D 1/", "D 1/RO:r"], [], 4,
         not_deleted("D 1\\RO"), tail='"D 1\\\\"', only="windows"),
    Case("quotes in the middle of an argument", ["D 1/", "D 1/RO:r"], [], 4,
         not_deleted("D 1\\RO"), tail='D" "1\\', only="windows"),
    Case("backslashes not before a quote are literal", ["D1/", "D1/RO:r"], [], 4,
         not_deleted("D1\\\\\\RO"), tail="D1\\\\\\X", only="windows"),
    Case("a backslash before a quote leaves it, which no path holds", TREE, [], 6,
         not_valid('"/?"'), tail='\\"/?\\"', only="windows"),
    Case("a quoted path ending in a backslash keeps the quote", ["D1/", "D1/OBJ/", "D1/OBJ/F"],
         [], 6, not_valid('D1\\OBJ"'), tail='"D1\\OBJ\\"', only="windows"),
    Case("a doubled backslash before the closing quote is the separator",
         ["D1/", "D1/OBJ/", "D1/OBJ/F"], [], 3, [], [], tail='"D1\\OBJ\\\\"', only="windows"),
    Case("a quoted help request", TREE, [], 0, USAGE, tail='"/?"', only="windows"),
    Case("a tab separates arguments", ["D1/", "D1/B.TXT", "D2/", "D2/C.TXT"], [], 6,
         followed("D1\\"), tail="D1\\\tD2\\", only="windows"),
    # A trailing blank or dot is part of a directory's name. Win32's own path
    # rules drop it and so name the directory beside it: "D \\" would clear D,
    # and "D " with no D there would name no directory and clear the parent.
    Case("a trailing blank names that directory, not its namesake", BLANK_AND_PLAIN, [], 3, [],
         ["D/", "D/BOTH.TXT", "D/TWO.TXT"], tail='"D \\\\"', only="windows"),
    Case("a trailing dot names that directory, not its namesake", DOT_AND_PLAIN, ["D.\\"], 3,
         [], ["D/", "D/BOTH.TXT", "D/TWO.TXT"], only="windows"),
    Case("a blank-ended directory within the path",
         ["D /", "D /SUB/", "D /SUB/F.TXT", "D/", "D/SUB/", "D/SUB/F.TXT"], ["D \\SUB\\X"], 3,
         [], ["D/", "D/SUB/", "D/SUB/F.TXT"], only="windows"),
    Case("a blank-ended directory's own name", ["A.TXT", "D /", "D /F.TXT"], [], 6,
         names_directory("D "), tail='"D "', only="windows"),
    # Every other Windows tool reads a last component's trailing blank or dot
    # as Win32 does: "dir OBJ." lists OBJ, and so does a stray blank in
    # "set OBJ=BUILD\OBJ ". Taken for a file name, it would clear the parent.
    Case("a blank-ended name beside a directory names it, as Win32 reads it",
         ["A.TXT", "D/", "D/F.TXT"], [], 6, names_directory("D "), tail='"D "', only="windows"),
    Case("a dot-ended name beside a directory names it, as Win32 reads it",
         ["A.TXT", "D/", "D/F.TXT"], ["D."], 6, names_directory("D."), only="windows"),
]
CASES += [
    Case("a directory's name with %s, from a drive's root" % kind,
         ["BUILD/", "BUILD/A.O", "BUILD/OBJ/", "BUILD/OBJ/B.O"], ["{root}\\BUILD\\" + name], 6,
         names_directory("{root}\\BUILD\\" + name), only="windows")
    for kind, name in [("a trailing dot", "OBJ."), ("a trailing blank", "OBJ "),
                       ("trailing dots and blanks", "OBJ. .")]
]
CASES += [
    Case("a dot-ended name beside a file is a file name", ["D1/", "D1/X", "D1/B.TXT"], ["D1\\X."],
         3, [], [], only="windows"),
    Case("a name of dots and blanks alone is the directory part's", ["D1/", "D1/B.TXT"],
         ["D1\\. ."], 3, [], [], only="windows"),
]

# A device path ("\\.\") is normalised by Win32 as a plain one, an exact one
# ("\\?\") is not: both must name exactly what was typed, a trailing dot or
# blank included.
CASES += [
    Case("a dot-ended directory by a %s path" % form, DOT_AND_PLAIN, [path], 3, [],
         ["D/", "D/BOTH.TXT", "D/TWO.TXT"], only="windows")
    for form, path in [("device", "\\\\.\\{root}\\D.\\"),
                       ("device, in slashes,", "//./{root}/D./"),
                       ("device UNC", "\\\\.\\UNC\\{unc}\\D.\\"),
                       ("exact UNC", "\\\\?\\UNC\\{unc}\\D.\\"),
                       ("UNC", "\\\\{unc}\\D.\\")]
]
CASES += [
    Case("names ending in a dot or a blank by a device path",
         ["D1/", "D1/X.", "D1/Y ", "D1/P"], ["\\\\.\\{root}\\D1\\"], 3, [], [],
         only="windows"),
]

# The limit counts characters, UTF-16 units as Windows counts a name: 127 CJK
# characters take 381 bytes of UTF-8, which the pattern and names must hold.
CJK = "\u540d" * 80
CASES += [
    Case("127 CJK characters", ["A.TXT", CJK + "/", CJK + "/F.TXT"],
         [CJK + "\\" + "\u524d" * 46], 3, [], ["A.TXT"], only="windows"),
    Case("128 CJK characters", ["A.TXT", CJK + "/", CJK + "/F.TXT"],
         [CJK + "\\" + "\u524d" * 47], 6, too_long(CJK + "\\" + "\u524d" * 47), only="windows"),
    Case("127 CJK characters, all of them directory part",
         ["A.TXT", CJK + "/", CJK + "/" + "\u524d" * 45 + "/",
          CJK + "/" + "\u524d" * 45 + "/\u540d\u524d.TXT"],
         [CJK + "\\" + "\u524d" * 45 + "\\"], 3, [], ["A.TXT"], only="windows"),
]
