"""Runs the shared behaviour tables against zapdir.exe and telcwd.exe under
Wine, in real host directories that Wine's drive Z: reaches, with Zapdir's
Windows-only rows beside them (COLON_CASES), then Zapdir on a read-only mount
(as root), then Zapdir on drives of their own (DRIVE_CASES: the system's
drive C: and a drive Y: of the runner's), then Telcwd's Windows-only cases:
the root, a drive letter of Wine's own, a UNC current directory, a full
standard output and a removed current directory; last, both programs at a
console, whose code page they must leave alone.

Wine runs in a throw-away prefix made once per run. A Zapdir case whose table
row has a tail is started by launch.exe with that raw command-line tail, so
that the C runtime's own splitting is what is tested.
Each case is a test of its own; the prefix is made once for those selected.
Usage: pytest run_wine.py [--windows-build=DIR] [-k NAME]
(DIR holds zapdir.exe, telcwd.exe and the helpers launch.exe and codepage.exe)
"""
import dataclasses
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import termios
import time
import tty

import pytest

from cases import CASES, Case, FaultAsKnown, case_params
from harness import (KEEP, case_faults, case_sandbox, file_size_limit, host_fill, listing,
                     make_tree, left_faults, many_files, no_faults, run_faults, split_entry)
from messages import USAGE, DIRECTORY_UNKNOWN, not_deleted, not_removed, not_valid
from telcwd_cases import CUT_LINE, TELCWD_CASES
from wine import RUN_TIMEOUT, crlf, missing, windows_path

WANTED = (None, "host", "windows")


def run_zapdir_case(wine, programs, scratch, case):
    root = case_sandbox(scratch, case)
    before = listing(root)
    # A row's "{unc}" is the sandbox on the share that reaches the host's root.
    unc = "localhost\\Z$" + windows_path(root)[2:]
    fill_host = host_fill(root)

    def fill(text):
        return fill_host(text).replace("{unc}", unc)

    cwd = os.path.join(root, case.cwd)
    if case.tail is None:
        run = wine.run(programs["zapdir"], [fill(a) for a in case.args], cwd)
    else:
        run = wine.launch(programs["launch"], "", programs["zapdir"], case.tail, cwd)
    faults = case_faults(run, case, root, before, fill, "\r\n")
    if faults and case.xfail is not None:
        status, output, left = case.xfail.kwargs["gives"]
        known = dataclasses.replace(case, status=status, output=output, left=left)
        if not case_faults(run, known, root, before, fill, "\r\n"):
            raise FaultAsKnown(case.xfail.kwargs["reason"])
    return faults


@dataclasses.dataclass
class DriveCase:
    """A Zapdir run given tail by launch.exe, on Wine's drive C: (the prefix's
    drive_c), which holds the Windows directory, and on a drive Y: made for
    the runner. fixture and left name entries as "C:/A.TXT", "Y:/Q/" and
    "Y:/LINK:l=TARGET" (a symbolic link made on the host); left is None when
    nothing may change. cwd is a Windows directory, or empty for a host
    directory on Z:; env holds the NAME=VALUE settings launch.exe makes.
    "{drive_c}" stands for drive_c: its path on Z: in tail and output, its
    host path in a link's target."""
    name: str
    fixture: list
    tail: str
    status: int
    output: list
    left: list = None
    cwd: str = ""
    env: tuple = ()


# The root of the system's drive holds only system files: however a path
# reaches it, its entries are never found, and the walk goes on as usual
# (a root is never removed). The root of any other drive is cleared, and
# never removed either, even where Wine would remove the host folder behind
# it. A drive's current directory comes from its "=Y:" variable, as cmd sets
# it, which Wine's GetFullPathNameW misreads when given a 32,768-character
# buffer.
SYSTEM = ["C:/A.TXT", "C:/B.TXT", "C:/D1/", "C:/D1/F.TXT"]
DRIVE_CASES = [
    DriveCase("the system's root by \\X", SYSTEM, "\\X", 1, [], cwd="C:\\D1"),
    DriveCase("the system's root by C:\\X", SYSTEM, "C:\\X", 2,
              not_removed("C:")),
    DriveCase("the system's root by C:X at C:'s root", SYSTEM, "C:X", 1, [], cwd="C:\\"),
    DriveCase("the system's root by C:X, =C: naming it", SYSTEM, "C:X", 1, [],
              env=("=C:=C:\\",)),
    DriveCase("the system's root by a bare name", SYSTEM, "X", 1, [], cwd="C:\\"),
    DriveCase("the system's root by ..\\X", SYSTEM, "..\\X", 2,
              not_removed(".."), cwd="C:\\D1"),
    DriveCase("the system's root by D1\\..\\X", SYSTEM, "D1\\..\\X", 2,
              not_removed("D1\\.."), cwd="C:\\"),
    DriveCase("the system's root by its host folder on Z:", SYSTEM, "{drive_c}\\X", 2,
              not_removed("{drive_c}")),
    DriveCase("the system's root through a link on another drive",
              SYSTEM + ["Y:/LINK:l={drive_c}"], "Y:\\LINK\\X", 2,
              not_removed("Y:\\LINK")),
    DriveCase("a directory on the system's drive is cleared", SYSTEM, "C:\\D1\\", 3, [],
              ["C:/A.TXT", "C:/B.TXT"]),
    DriveCase("another drive's root is cleared", ["Y:/A.TXT", "Y:/D1/", "Y:/D1/F.TXT"],
              "Y:\\X", 2, not_removed("Y:"), ["Y:/D1/", "Y:/D1/F.TXT"]),
    DriveCase("another drive's root, cleared, is never removed", ["Y:/A.TXT"], "Y:\\X", 2,
              not_removed("Y:"), []),
    DriveCase("the climb ends below a drive's root", ["Y:/Q/", "Y:/Q/F.TXT"], "Y:\\Q\\X", 3,
              [], []),
    DriveCase("a drive's current directory from =Y:",
              ["Y:/Q/", "Y:/Q/F.TXT", "Y:/SUB/", "Y:/SUB/Q/", "Y:/SUB/Q/F.TXT"], "Y:Q\\X", 3, [],
              ["Y:/Q/", "Y:/Q/F.TXT", "Y:/SUB/"], env=("=Y:=Y:\\SUB",)),
]
# The Windows directory and the system directory keep their files as that
# root does, however the path names them; a folder of their own is cleared.
# A process may well start in either: an elevated prompt starts in the system
# directory, and under Wine a long current directory becomes the Windows one.
WINDOWS = ["C:/windows/ZAP.TMP", "C:/windows/system32/ZAP.TMP"]
DRIVE_CASES += [
    DriveCase("the Windows directory by a bare name", WINDOWS, "*.tmp", 1, [], cwd="C:\\windows"),
    DriveCase("the Windows directory by its path", WINDOWS, "C:\\windows\\X", 2,
              not_removed("C:\\windows")),
    DriveCase("the system directory spelt otherwise", WINDOWS, "c:\\WINDOWS\\.\\System32\\X", 2,
              not_removed("c:\\WINDOWS\\.\\System32")),
    DriveCase("the system directory by a bare name", WINDOWS, "X", 1, [],
              cwd="C:\\windows\\system32"),
    DriveCase("the Windows directory by its host folder on Z:", WINDOWS, "{drive_c}\\windows\\X",
              2, not_removed("{drive_c}\\windows")),
    DriveCase("the system directory through a link on another drive",
              WINDOWS + ["Y:/LINK:l={drive_c}/windows/system32"], "Y:\\LINK\\X", 2,
              not_removed("Y:\\LINK")),
    DriveCase("a folder in the Windows directory is cleared",
              WINDOWS + ["C:/windows/ZAPSUB/", "C:/windows/ZAPSUB/F.TXT"],
              "C:\\windows\\ZAPSUB\\", 3, [], WINDOWS),
]

# SysWOW64 holds the 32-bit system's DLLs, and keeps them as the system
# directory does: by identity, however the path reaches it.
WOW64 = ["C:/windows/syswow64/ZAP.TMP"]
DRIVE_CASES += [
    DriveCase("SysWOW64 by its path", WOW64, "C:\\windows\\SysWOW64\\X", 2,
              not_removed("C:\\windows\\SysWOW64")),
    DriveCase("SysWOW64 by a bare name", WOW64, "*.tmp", 1, [], cwd="C:\\windows\\SysWOW64"),
    DriveCase("SysWOW64 spelt otherwise", WOW64, "c:\\WINDOWS\\system32\\..\\syswow64\\X", 2,
              not_removed("c:\\WINDOWS\\system32\\..\\syswow64")),
    DriveCase("SysWOW64 by its host folder on Z:", WOW64, "{drive_c}\\windows\\syswow64\\X", 2,
              not_removed("{drive_c}\\windows\\syswow64")),
    DriveCase("SysWOW64 through a link on another drive",
              WOW64 + ["Y:/LINK:l={drive_c}/windows/syswow64"], "Y:\\LINK\\X", 2,
              not_removed("Y:\\LINK")),
    DriveCase("a folder in SysWOW64 is cleared",
              WOW64 + ["C:/windows/syswow64/ZAPSUB/", "C:/windows/syswow64/ZAPSUB/F.TXT"],
              "C:\\windows\\syswow64\\ZAPSUB\\", 3, [], WOW64),
]


class Drives:
    """Drive C: (the prefix's drive_c) and a drive Y: of the runner's. Drive
    C:'s own entries are listed once, so that each case sees only its own
    and that one which any run took away is found."""

    def __init__(self, wine, scratch):
        self.drive_c = os.path.join(wine.env["WINEPREFIX"], "drive_c")
        self.drive_y = os.path.join(scratch, "drive_y")
        os.symlink(self.drive_y, os.path.join(wine.env["WINEPREFIX"], "dosdevices", "y:"))
        self.own = set(listing(self.drive_c))
        self.folders = {"C:": self.drive_c, "Y:": self.drive_y}
        self.host = os.path.join(scratch, "drives")
        os.makedirs(self.host)

    def entries(self):
        found = ["C:/" + entry for entry in listing(self.drive_c) if entry not in self.own]
        if os.path.isdir(self.drive_y):
            found += ["Y:/" + entry for entry in listing(self.drive_y)]
        return sorted(found)

    def run(self, wine, programs, case):
        """The faults of case, its drives made afresh and cleared afterwards."""
        os.makedirs(self.drive_y)
        try:
            return self.faults(wine, programs, case)
        finally:
            self.clear_drive_c(split_entry(entry)[0][3:] for entry in case.fixture
                               if entry.startswith("C:/"))
            shutil.rmtree(self.drive_y, ignore_errors=True)

    def clear_drive_c(self, made=()):
        """Takes away what a case made on drive C:: every entry of its top
        folder but drive C:'s own, and the entries made (paths from drive C:)
        inside Wine's own folders, the deepest first. Whatever else Wine
        writes there while the runs go on stays, as the next program may need
        it."""
        for name in os.listdir(self.drive_c):
            if name in self.own or name + "/" in self.own:
                continue
            path = os.path.join(self.drive_c, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                os.remove(path)
        for entry in sorted(made, reverse=True):
            path = os.path.join(self.drive_c, entry.rstrip("/"))
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            elif os.path.lexists(path):
                os.remove(path)

    def faults(self, wine, programs, case):
        drive_c = self.drive_c
        for entry in case.fixture:
            make_tree(self.folders[entry[:2]], [entry[3:].replace("{drive_c}", drive_c)])
        before = self.entries()
        fill = windows_path(drive_c)
        run = wine.launch(programs["launch"], case.cwd, programs["zapdir"],
                          case.tail.replace("{drive_c}", fill), self.host, case.env)
        faults = run_faults(run, case.status,
                            crlf(line.replace("{drive_c}", fill) for line in case.output))
        faults += left_faults(self.entries(), before if case.left is None else case.left)
        if not os.path.isdir(self.drive_y):
            faults.append("the folder behind Y:\\ is gone")
        lost = self.own - set(listing(drive_c))
        if lost:
            faults.append("drive C:'s own entries are gone: %s" % sorted(lost)[:10])
        return faults


# On a read-only file system Wine's DeleteFileW and RemoveDirectoryW report
# success while the entry stays: the deletion and the removal must still
# count as failed.
READ_ONLY_RUNS = [("D1\\", 4, not_deleted("D1\\F.TXT")),
                  ("D1\\EMPTY\\", 2, not_removed("D1\\EMPTY"))]


def read_only_mount(wine, programs, scratch):
    """Runs READ_ONLY_RUNS on a read-only mount: the faults of each, by path.
    The mount is made in the host's own namespace, where Wine's server, which
    does the deletion, sees it too, and is undone whatever the runs do."""
    root = os.path.join(scratch, "read-only")
    mounted = os.path.join(root, "D1")
    make_tree(root, [KEEP, "D1/", "D1/EMPTY/", "D1/F.TXT"])
    before = listing(root)
    results = []
    mount = subprocess.run(["mount", "--bind", mounted, mounted], capture_output=True)
    if mount.returncode != 0:
        pytest.fail("mount --bind failed: %r" % mount.stderr[:300], pytrace=False)
    try:
        mount = subprocess.run(["mount", "-o", "remount,ro,bind", mounted], capture_output=True)
        if mount.returncode != 0:
            pytest.fail("read-only remount failed: %r" % mount.stderr[:300], pytrace=False)
        for path, _, _ in READ_ONLY_RUNS:
            results.append(wine.run(programs["zapdir"], [path], root))
    finally:
        umount = subprocess.run(["umount", mounted], capture_output=True)
        if umount.returncode != 0:
            subprocess.run(["umount", "-l", mounted], capture_output=True)
    left = listing(root)
    faults = {}
    for (path, status, output), run in zip(READ_ONLY_RUNS, results):
        faults[path] = run_faults(run, status, crlf(output)) + left_faults(left, before)
    return faults


@pytest.fixture(scope="session")
def programs(windows_build):
    found = {name: os.path.join(windows_build, name + ".exe")
             for name in ("zapdir", "telcwd", "launch", "codepage", "zapdir_scratch_root")}
    reason = missing()
    absent = [path for path in found.values() if not os.path.exists(path)]
    if reason is None and absent:
        reason = "Windows tests cannot run: not built: %s" % ", ".join(absent)
    if reason is not None:
        pytest.fail(reason, pytrace=False)
    return found


# The only colon a path may hold is a drive designator's. Any other names a
# stream of a file, or on NTFS the directory itself ("OBJ::$INDEX_ALLOCATION"
# is OBJ), never a plain name to ignore: Wine answers "not found" for it, which
# would clear its parent. Every form of path is refused untouched, status 6.
BUILD = ["BUILD/", "BUILD/Makefile", "BUILD/OBJ/", "BUILD/OBJ/A.O"]
COLON_CASES = [
    Case("a colon that is no drive's: %s" % kind, BUILD, [path], 6, not_valid(path))
    for kind, path in [
        ("a directory's index stream", "BUILD\\OBJ::$INDEX_ALLOCATION"),
        ("a directory's index stream, from a drive's root",
         "{root}\\BUILD\\OBJ::$INDEX_ALLOCATION"),
        ("a directory's index stream, as a directory", "BUILD\\OBJ::$INDEX_ALLOCATION\\"),
        ("a file's named stream", "BUILD\\Makefile:s"),
        ("a file's data stream", "BUILD\\obj::$DATA"),
        ("a stream of a directory within the path", "BUILD:s\\OBJ\\"),
        ("a second colon after the drive's", "{drive}:BUILD\\OBJ\\"),
        ("a drive's colon past the first character", "BUILD\\{drive}\\OBJ\\"),
        ("an exact path's stream", "\\\\?\\{root}\\BUILD\\OBJ::$INDEX_ALLOCATION"),
        ("a device path's stream", "\\\\.\\{root}\\BUILD\\Makefile:s"),
        ("a UNC path's stream", "\\\\{unc}\\BUILD\\OBJ::$INDEX_ALLOCATION"),
        ("an exact UNC path's stream", "\\\\?\\UNC\\{unc}\\BUILD\\OBJ:s\\"),
    ]
]
# A drive designator is where the path's form puts it, at index 1 or after
# "\\?\" or "\\.\": those paths clear and remove as usual.
COLON_CASES += [
    Case("a drive's colon %s" % kind, BUILD, [path], 3, [], ["BUILD/", "BUILD/Makefile"])
    for kind, path in [("at its place", "{root}\\BUILD\\OBJ\\"),
                       ("before a drive-relative path", "{drive}BUILD\\OBJ\\"),
                       ("after \\\\?\\", "\\\\?\\{root}\\BUILD\\OBJ\\"),
                       ("after //./", "//./{root}/BUILD/OBJ/")]
]


@pytest.mark.parametrize("case", case_params(CASES, ("host", "windows")) +
                         case_params(COLON_CASES, ()))
def test_zapdir_case(wine, programs, scratch, case):
    no_faults(run_zapdir_case(wine, programs, scratch, case))


@pytest.fixture(scope="session")
def read_only_faults(wine, programs, scratch):
    if os.geteuid() != 0:
        pytest.skip("only root may mount")
    return read_only_mount(wine, programs, scratch)


@pytest.mark.parametrize("path", [path for path, _, _ in READ_ONLY_RUNS])
def test_read_only_mount(read_only_faults, path):
    no_faults(read_only_faults[path])


@pytest.fixture(scope="session")
def drives(wine, scratch):
    return Drives(wine, scratch)


@pytest.mark.parametrize("case", [pytest.param(case, id=case.name) for case in DRIVE_CASES])
def test_drive_case(wine, programs, drives, case):
    no_faults(drives.run(wine, programs, case))


# Under Wine the host's root is the system's own, known by identity like the
# system's folders: its entries are kept whichever drive, link or
# "\\?\unix\" path reaches it, and the walk goes on as usual. The test build
# zapdir_scratch_root.exe takes its build folder's scratch_root for the
# host's root (never the machine's own "/"), which the runner reaches as its
# host path after "\\?\unix" or Z:, through drive R: and through a link; the
# shipped zapdir.exe clears it like any folder. "{scratch}" in path and output
# stands for its host path in Windows form, "{link}" for the link's.
@dataclasses.dataclass
class RootCase:
    name: str
    path: str
    status: int
    output: list
    left: list = None
    cwd: str = ""
    program: str = "zapdir_scratch_root"


ROOT_TREE = ["VMLINUZ", "ETC/", "ETC/PASSWD", "SUB/", "SUB/F.TXT"]
ROOT_CASES = [
    RootCase("the host's root by \\\\?\\unix", "\\\\?\\unix{scratch}\\X", 2,
             not_removed("\\\\?\\unix{scratch}")),
    RootCase("the host's root on Z:", "Z:{scratch}\\X", 2, not_removed("Z:{scratch}")),
    RootCase("the host's root as a drive of its own", "R:\\X", 2, not_removed("R:")),
    RootCase("the host's root through a link", "Z:{link}\\X", 2, not_removed("Z:{link}")),
    RootCase("the host's root spelt otherwise", "\\\\?\\unix{scratch}\\ETC\\..\\X", 2,
             not_removed("\\\\?\\unix{scratch}\\ETC\\..")),
    RootCase("the host's root by a bare name", "X", 1, [], cwd="."),
    RootCase("a folder of the host's root by \\\\?\\unix is cleared",
             "\\\\?\\unix{scratch}\\SUB\\X", 3, [], ["ETC/", "ETC/PASSWD", "VMLINUZ"]),
    RootCase("a folder of the host's root on its own drive is cleared", "R:\\SUB\\X", 3, [],
             ["ETC/", "ETC/PASSWD", "VMLINUZ"]),
    RootCase("the shipped program clears the folder that stands for it", "Z:{scratch}\\X", 2,
             not_removed("Z:{scratch}"), ["ETC/", "ETC/PASSWD", "SUB/", "SUB/F.TXT"],
             program="zapdir"),
]


@pytest.fixture(scope="session")
def scratch_root(wine, programs, scratch):
    """The folder that the test build takes for the host's root, its drive
    R: and a link to it, in a folder of their own."""
    root = os.path.join(os.path.dirname(programs["zapdir_scratch_root"]), "scratch_root")
    links = os.path.join(scratch, "links")
    os.makedirs(links)
    os.symlink(root, os.path.join(links, "TO_ROOT"))
    os.symlink(root, os.path.join(wine.env["WINEPREFIX"], "dosdevices", "r:"))
    yield root, os.path.join(links, "TO_ROOT")
    shutil.rmtree(root, ignore_errors=True)


@pytest.mark.parametrize("case", [pytest.param(case, id=case.name) for case in ROOT_CASES])
def test_host_root_case(wine, programs, scratch_root, case):
    root, link = scratch_root
    shutil.rmtree(root, ignore_errors=True)
    make_tree(root, ROOT_TREE)
    before = listing(root)
    links = listing(os.path.dirname(link))

    def fill(text):
        return text.replace("{scratch}", root.replace("/", "\\")).replace(
            "{link}", link.replace("/", "\\"))

    run = wine.run(programs[case.program], [fill(case.path)], os.path.join(root, case.cwd)
                   if case.cwd else os.path.dirname(link))
    faults = run_faults(run, case.status, crlf(fill(line) for line in case.output), root,
                        before if case.left is None else case.left)
    faults += left_faults(listing(os.path.dirname(link)), links)
    no_faults(faults)


# What Wine says when it starts a program in the Windows directory instead
# of a current directory it cannot give.
NOT_ENTERED = re.compile(rb"^wine: could not open working directory .*, starting in the"
                         rb" Windows directory\.\n", re.MULTILINE)


def test_long_current_directory(wine, programs, scratch, drives):
    """Under Wine, a program started from a host directory too long for
    Windows starts in the Windows directory, whose files stay."""
    directory = os.path.join(scratch, "long")
    while len(windows_path(directory)) < 270:
        directory = os.path.join(directory, "L" * 40)
    os.makedirs(directory)
    marker = os.path.join(drives.drive_c, "windows", "ZAP.TMP")
    open(marker, "w").close()
    try:
        run = wine.run(programs["zapdir"], ["*.tmp"], directory)
        run.stderr = NOT_ENTERED.sub(b"", run.stderr)
        faults = run_faults(run, 1, b"")
        if not os.path.exists(marker):
            faults.append("the Windows directory's ZAP.TMP is gone")
        lost = drives.own - set(listing(drives.drive_c))
        if lost:
            faults.append("drive C:'s own entries are gone: %s" % sorted(lost)[:10])
    finally:
        drives.clear_drive_c(["windows/ZAP.TMP"])
    assert not faults, "; ".join(faults)


@pytest.fixture(scope="session")
def telcwd_root(scratch):
    """Telcwd's drive root and its Windows name, short enough that the
    table's longest directory stays within Wine's limits."""
    root = os.path.join(scratch, "telcwd")
    os.makedirs(root)
    return root, windows_path(root)


def expect(run, status, output):
    no_faults(run_faults(run, status, output))


@pytest.mark.parametrize("case", [pytest.param(case, id=case.name) for case in TELCWD_CASES
                                  if case.only in WANTED])
def test_telcwd_case(wine, programs, telcwd_root, case):
    root, dos_root = telcwd_root
    directory = os.path.join(root, case.cwd)
    os.makedirs(directory, exist_ok=True)
    expect(wine.run(programs["telcwd"], case.args, directory), 0,
           crlf([case.line.replace("{root}", dos_root)]))


def test_telcwd_host_root(wine, programs):
    expect(wine.run(programs["telcwd"], [], "/"), 0, crlf(["Telcwd: Z:\\"]))


def test_telcwd_drive_c(wine, programs, telcwd_root):
    """A drive of Wine's own, entered in lower case, is printed in upper case."""
    run = wine.launch(programs["launch"], "c:\\windows", programs["telcwd"], "", telcwd_root[0])
    expect(run, 0, crlf(["Telcwd: C:\\windows"]))


def test_telcwd_unc_current_directory(wine, programs, telcwd_root):
    """A UNC directory has no drive letter, and none is made up."""
    root = telcwd_root[0]
    os.makedirs(os.path.join(root, "SHARED", "D1"))
    wine.unc_share("server", "share", os.path.join(root, "SHARED"))
    run = wine.launch(programs["launch"], "\\\\server\\share\\D1", programs["telcwd"], "", root)
    expect(run, 1, crlf([DIRECTORY_UNKNOWN]))


# A line that was not written is never reported as success: nothing that
# reaches /dev/full can be read back, a file that takes only the line's first
# bytes can.
def test_telcwd_full_standard_output(wine, programs, telcwd_root):
    with open("/dev/full", "wb") as full:
        run = subprocess.run(["wine", programs["telcwd"]], cwd=telcwd_root[0], env=wine.env,
                             stdout=full, stderr=subprocess.PIPE, timeout=RUN_TIMEOUT)
    expect(run, 2, None)


def test_telcwd_standard_output_full_after_8_bytes(wine, programs, telcwd_root):
    cut = os.path.join(telcwd_root[0], "CUT.TXT")
    with open(cut, "wb") as out:
        run = subprocess.run(["wine", programs["telcwd"]], cwd=telcwd_root[0], env=wine.env,
                             stdout=out, stderr=subprocess.PIPE,
                             preexec_fn=file_size_limit(len(CUT_LINE)), timeout=RUN_TIMEOUT)
    with open(cut, "rb") as out:
        run.stdout = out.read()
    expect(run, 2, CUT_LINE)


def test_telcwd_removed_current_directory(wine, programs, telcwd_root):
    """A directory removed while in use has no name to print."""
    gone = os.path.join(telcwd_root[0], "GONE")
    os.mkdir(gone)
    run = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && exec wine "$2"', "sh", gone,
                          programs["telcwd"]], env=wine.env, capture_output=True,
                         timeout=RUN_TIMEOUT)
    # The shell that the wine command is complains of the directory itself.
    run.stderr = run.stderr.replace(b"sh: 0: getcwd() failed: No such file or directory\n", b"")
    expect(run, 1, crlf([DIRECTORY_UNKNOWN]))


# A real console: Wine's cmd on a pseudo-terminal, whose screen is read back.
# Its prompt is one that the test waits for before it types each command. The
# console moves the cursor over blank cells rather than write them ("\x1b[1C").
PROMPT = "READY>"
CURSOR_FORWARD = re.compile(r"\x1b\[([0-9]*)C")
ESCAPES = re.compile(r"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07")


class Console:
    """Wine's cmd at a console of its own on a pseudo-terminal, in cwd."""

    def __init__(self, wine, cwd):
        self.wine = wine
        master, slave = pty.openpty()
        # Raw from the start: a carriage return typed before the console has
        # set the terminal up would reach it as a line feed.
        tty.setraw(slave)
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 250, 0, 0))
        try:
            self.process = subprocess.Popen(["wine", "cmd", "/k", "prompt", "READY$G"],
                                            stdin=slave, stdout=slave, stderr=slave, cwd=cwd,
                                            env=wine.env, start_new_session=True)
        finally:
            os.close(slave)
        self.master = master
        self.shown = b""
        self.prompts = 0
        self.deadline = time.monotonic() + RUN_TIMEOUT

    def read_until_prompt(self):
        """Reads what the console shows until its next prompt."""
        self.prompts += 1
        while self.shown.decode("utf-8", "replace").count(PROMPT) < self.prompts:
            left = self.deadline - time.monotonic()
            if left <= 0 or not select.select([self.master], [], [], left)[0]:
                raise AssertionError("the console showed no prompt: %r" % self.shown[-400:])
            try:
                data = os.read(self.master, 65536)
            except OSError:  # the terminal is gone with the last program on it
                data = b""
            if not data:
                return
            self.shown += data

    def type(self, command):
        """Types command once the console asks for one; returns at once."""
        self.read_until_prompt()
        os.write(self.master, command.encode() + b"\r")

    def programs(self, name):
        """The host process ids of the Windows program name running in this
        console's prefix: only this runner's own."""
        own = ("WINEPREFIX=" + self.wine.env["WINEPREFIX"]).encode() + b"\0"
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    command = f.read().split(b"\0")[0]
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environment = f.read()
            except OSError:
                continue
            if command.lower().endswith(b"\\" + name.encode()) and own in environment:
                found.append(int(pid))
        return found

    def close(self):
        """Ends cmd and returns the lines that the console showed after the
        first prompt, the prompts' lines and empty lines left out."""
        try:
            self.type("exit")
            self.read_until_prompt()
            self.process.wait(timeout=RUN_TIMEOUT)
        finally:
            if self.process.poll() is None:
                self.process.kill()
                self.process.wait()
            os.close(self.master)
        text = self.shown.decode("utf-8", "replace")
        text = CURSOR_FORWARD.sub(lambda m: " " * int(m.group(1) or 1), text)
        lines = [line.strip("\r") for line in ESCAPES.sub("", text).split("\n")]
        first = next(i for i, line in enumerate(lines) if line.startswith(PROMPT))
        return [line for line in lines[first:] if line and not line.startswith(PROMPT)]


def console_lines(wine, cwd, commands):
    """The lines that Wine's console shows while commands are typed at its
    cmd, each once the prompt asks for it."""
    console = Console(wine, cwd)
    for command in commands:
        console.type(command)
    return console.close()


def wait_for(condition, what):
    """Polls condition until it holds; fails, naming what, after RUN_TIMEOUT."""
    deadline = time.monotonic() + RUN_TIMEOUT
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError("waited in vain for %s" % what)
        time.sleep(0.01)


def files_in(directory):
    return len(os.listdir(directory)) if os.path.isdir(directory) else 0


@pytest.fixture
def console_tree(scratch):
    """A folder of its own for a console test."""
    return tempfile.mkdtemp(prefix="console-", dir=scratch)


def test_console_shows_utf8(wine, programs, scratch):
    """A Zapdir message and Telcwd's line show Greek and CJK names as they
    are at a console left in its own code page."""
    directory = os.path.join(scratch, "\u03a9\u03bc\u03ad\u03b3\u03b1\u540d\u524d")
    os.makedirs(directory)
    lines = console_lines(wine, directory, [
        "%s \u03a9\u03bc\u03ad\u03b3\u03b1\\\u540d\u524d\\X" % windows_path(programs["zapdir"]),
        "echo status=%errorlevel%", windows_path(programs["telcwd"]), "echo status=%errorlevel%",
        windows_path(programs["codepage"])])
    assert lines == ["Failed to remove directory '\u03a9\u03bc\u03ad\u03b3\u03b1\\\u540d\u524d'",
                     "status=2", "Telcwd: " + windows_path(directory), "status=0",
                     "code page 437"]
    assert os.listdir(directory) == []


# Zapdir at a console, one run for each status, each followed by its status
# and the console's output code page, which stays the console's own.
CONSOLE_RUNS = [
    ("", "", 0, USAGE),
    ("ONE", "X", 1, []),
    ("", "TWO\\X", 2, not_removed("TWO")),
    ("", "THREE\\", 3, []),
    ("", "FOUR\\", 4, not_deleted("FOUR\\RO.TXT")),
    ("", "FIVE\\a.txt:s", 6, not_valid("FIVE\\a.txt:s")),
]
CONSOLE_TREE = [KEEP, "ONE/", "ONE/A.TXT", "TWO/", "TWO/SUB/", "TWO/A.TXT", "THREE/",
                "THREE/A.TXT", "FOUR/", "FOUR/RO.TXT:r", "FIVE/", "FIVE/a.txt"]
CONSOLE_LEFT = ["FIVE/", "FIVE/a.txt", "FOUR/", "FOUR/RO.TXT", "ONE/", "TWO/", "TWO/SUB/"]


def test_console_code_page_after_each_status(wine, programs, console_tree):
    make_tree(console_tree, CONSOLE_TREE)
    codepage = windows_path(programs["codepage"])
    console = Console(wine, console_tree)
    console.type(codepage)
    expected = [None]
    for cwd, path, status, output in CONSOLE_RUNS:
        if cwd:
            console.type("cd " + cwd)
        console.type(" ".join(filter(None, [windows_path(programs["zapdir"]), path])))
        console.type("echo status=%errorlevel%")
        console.type(codepage)
        if cwd:
            console.type("cd ..")
        expected += [line for line in output if line] + ["status=%d" % status, None]
    lines = console.close()
    assert lines[0] != "code page 65001", "the console's own code page is UTF-8: nothing to see"
    assert lines == [lines[0] if line is None else line for line in expected]
    no_faults(left_faults(listing(console_tree), CONSOLE_LEFT))


def test_console_code_page_after_ctrl_c(wine, programs, console_tree):
    """Ctrl+C in the middle of a long run ends Zapdir through ExitProcess, and
    the console keeps its code page. Wine's console takes a Ctrl+C typed on
    its terminal without passing it on; a terminal's interrupt reaches a
    program under Wine as SIGINT, which is what is sent here."""
    big = os.path.join(console_tree, "BIG")
    make_tree(console_tree, ["BIG/"])
    many_files(console_tree, "BIG", 40000)
    codepage = windows_path(programs["codepage"])
    console = Console(wine, console_tree)
    console.type(codepage)
    console.type(windows_path(programs["zapdir"]) + " BIG\\")
    wait_for(lambda: files_in(big) < 40000, "Zapdir to begin")
    for pid in console.programs("zapdir.exe"):
        os.kill(pid, signal.SIGINT)
    console.type(codepage)
    lines = console.close()
    assert files_in(big) > 0, "Zapdir ended before Ctrl+C reached it"
    assert len(lines) == 2 and lines[0] == lines[1] != "code page 65001", lines


def test_console_code_page_after_overlapping_runs(wine, programs, console_tree):
    """Two runs at one console, the second begun while the first goes on and
    ending after it: neither changes the console's code page, so neither can
    leave the other's behind."""
    make_tree(console_tree, ["A/", "B/"])
    many_files(console_tree, "A", 10000)
    many_files(console_tree, "B", 40000)
    zapdir = windows_path(programs["zapdir"])
    codepage = windows_path(programs["codepage"])
    console = Console(wine, console_tree)
    console.type(codepage)
    console.type("start /b %s A\\ > NUL" % zapdir)
    wait_for(lambda: files_in(os.path.join(console_tree, "A")) < 10000, "the first run to begin")
    console.type("%s B\\ > NUL" % zapdir)
    console.type("echo status=%errorlevel%")
    wait_for(lambda: not os.path.exists(os.path.join(console_tree, "A")), "the first run's end")
    console.type(codepage)
    lines = console.close()
    assert lines[0] != "code page 65001", "the console's own code page is UTF-8: nothing to see"
    assert lines == [lines[0], "status=3", lines[0]]
    no_faults(left_faults(listing(console_tree), []))
