"""The runs under a Japanese DOS (code page 932), as DBCSDOS.COM makes the
emulator answer, for Zapdir's and Telcwd's DOS suites.

Paths, fixtures, outputs and current directories are written in the
characters a user types and sees. The emulator's disks hold each character
as its one-byte stand-in, the one of double_byte.S's table; typed() gives
that form, which the batch line and the disks take, and shown() the bytes
that a Japanese DOS shows (Shift-JIS). LONE_LEAD is the byte 95h alone at the
end of a path, half of a character, which DOS drops.
Many of these names end in the byte 5Ch, the code of "\\": 表 95 5C, ソ 83 5C,
能 94 5C, 十 8F 5C, 予 97 5C; ポ ends in 7Ch, the shell's pipe.
"""
from dataclasses import dataclass

from messages import names_directory, not_deleted, not_removed

# double_byte.S's table: each character and its stand-in.
STAND_INS = {"表": "!", "ソ": "#", "能": "$", "十": "&", "予": "(", "機": ")", "示": "@",
             "フ": "^", "ト": "{", "ポ": "}"}
LONE_LEAD = "\x95"
LONE_LEAD_STAND_IN = "`"
# DBCSDOS.COM's errorlevel once a path ending in a lone lead byte reached DOS
# that the user never typed: a cut in the middle of a character.
LONE_LEAD_REACHED_DOS = 15


def typed(text):
    """text as the emulator's disks and the batch line hold it."""
    return "".join(STAND_INS.get(c, LONE_LEAD_STAND_IN if c == LONE_LEAD else c) for c in text)


def shown(text):
    """The bytes of text as a Japanese DOS shows it."""
    return b"".join(b"\x95" if c == LONE_LEAD else c.encode("cp932") for c in text)


@dataclass
class DoubleByteCase:
    """A run of Zapdir with tail from cwd on a disk holding fixture, entries
    as in tests/cases.py, "{drive}" standing for the drive's letter and colon."""
    name: str
    fixture: list
    tail: str
    status: int
    output: list
    left: list = None
    cwd: str = ""
    drives: tuple = ("floppy", "folder")


def closed_directory(name):
    """The directory W\\name closed by its separator, beside W's own files,
    one of which begins with name. The case is named by name's bytes."""
    return DoubleByteCase(
        "a directory %s closed by its separator" % shown(name).hex(" ").upper(),
        ["W/", "W/F.TXT", "W/%s1.TXT" % name, "W/%s/" % name, "W/%s/A.TXT" % name],
        "{drive}\\W\\%s\\" % name, 3, [], ["W/", "W/F.TXT", "W/%s1.TXT" % name])


DIR_TREE = ["W/", "W/F.TXT", "W/DIR/", "W/DIR/C.TXT"]

DOUBLE_BYTE_CASES = [closed_directory(name) for name in ("表", "ソ", "能", "十", "予", "機能")] + [
    DoubleByteCase("a directory named without its separator",
                   ["W/", "W/表1.TXT", "W/表/", "W/表/A.TXT"], "{drive}\\W\\表", 6,
                   names_directory("{drive}\\W\\表")),
    DoubleByteCase("a file last in the path", DIR_TREE + ["W/DIR/表"], "{drive}\\W\\DIR\\表", 3,
                   [], ["W/", "W/F.TXT"]),
    DoubleByteCase("nothing there by the last name", DIR_TREE, "{drive}\\W\\DIR\\表", 3, [],
                   ["W/", "W/F.TXT"]),
    DoubleByteCase("a relative path from the directory that holds it",
                   ["W/", "W/F.TXT", "W/表示/", "W/表示/SUB/", "W/表示/SUB/B.TXT"], "表示\\SUB\\X",
                   3, [], ["W/", "W/F.TXT"], cwd="W"),
    DoubleByteCase("quoted, with a doubled closing separator",
                   ["W/", "W/F.TXT", "W/表1.TXT", "W/表/", "W/表/A.TXT"], '"{drive}\\W\\表\\\\"', 3,
                   [], ["W/", "W/F.TXT", "W/表1.TXT"]),
    DoubleByteCase("a doubled closing separator",
                   ["W/", "W/F.TXT", "W/表1.TXT", "W/表/", "W/表/A.TXT"], "{drive}\\W\\表\\\\", 3,
                   [], ["W/", "W/F.TXT", "W/表1.TXT"]),
    DoubleByteCase("the wildcard after the separator",
                   ["W/", "W/F.TXT", "W/表1.TXT", "W/表/", "W/表/A.TXT"], "{drive}\\W\\表\\*.*", 3,
                   [], ["W/", "W/F.TXT", "W/表1.TXT"]),
    DoubleByteCase("three characters, then the output folder",
                   ["W/", "W/F.TXT", "W/ソフト/", "W/ソフト/OBJ/", "W/ソフト/OBJ/X.O"],
                   "{drive}\\W\\ソフト\\OBJ\\", 3, [], ["W/", "W/F.TXT"]),
    DoubleByteCase("a trail byte 7Ch", ["W/", "W/F.TXT", "W/ポ/", "W/ポ/ポ.TXT"],
                   "{drive}\\W\\ポ\\", 3, [], ["W/", "W/F.TXT"]),
    DoubleByteCase("a lone lead byte at the end", DIR_TREE, "{drive}\\W\\DIR\\" + LONE_LEAD, 3,
                   [], ["W/", "W/F.TXT"]),
    # The names that DOS finds, and those Zapdir cuts, are shown as typed.
    DoubleByteCase("a read-only file named in the message",
                   ["W/", "W/能/", "W/能/A.TXT", "W/能/予.TXT:r"], "{drive}\\W\\能\\", 4,
                   not_deleted("{drive}\\W\\能\\予.TXT"), ["W/", "W/能/", "W/能/予.TXT"],
                   drives=("floppy", "hdd")),
    DoubleByteCase("a directory that stays named in the message",
                   ["W/", "W/表/", "W/表/A.TXT", "W/表/SUB/"], "{drive}\\W\\表\\X", 2,
                   not_removed("{drive}\\W\\表"), ["W/", "W/表/", "W/表/SUB/"]),
]

# Telcwd's current directories, '/' separated, each with its case's name.
TELCWD_DIRECTORIES = [
    ("names ending in 5Ch", "W/表示/SUB"),
    ("three characters", "ソフト"),
    ("a trail byte 40h, then one of 7Ch", "機能/ポ"),
]
