"""Runs Telcwd's table against a native Telcwd, then the host's own cases:
the root, names holding control bytes, the longest current directory the host
names and one past it, a removed current directory and a standard output that
cannot take the line, at every length.
Usage: pytest run_telcwd_native.py [--telcwd=TELCWD] [--emulator="COMMAND ARG..."] [-k NAME]
(--emulator as for run_native.py)
"""
import os
import subprocess
import tempfile

import pytest

from harness import file_size_limit, no_faults, printed, run_faults
from messages import DIRECTORY_UNKNOWN
from telcwd_cases import CUT_LINE, TELCWD_CASES


# Names only a host can have, and the line that shows them: every byte from 0
# to 31, and 127, is shown as '?', so the line is one line and cannot drive
# the terminal; bytes above 127 are the name's own.
CONTROL_NAMES = [
    (b"NL\nESC\x1b[2J", b"NL?ESC?[2J"),
    (b"TAB\tUS\x1fDEL\x7fSOH\x01CR\r", b"TAB?US?DEL?SOH?CR?"),
    (b"caf\xc3\xa9 \x80\xff", b"caf\xc3\xa9 \x80\xff"),
]


def check(run, status, output):
    """Output None: a run whose output cannot be read back, judged by the rest."""
    no_faults(run_faults(run, status, output))


def long_directory(base, length):
    """Makes a directory whose absolute path is length characters long, past
    what a path given to the system may hold; returns its parent, which is
    short enough to enter, and its name."""
    path = os.path.join(base, "LONG%d" % length)
    os.mkdir(path)
    while length - len(path) - 1 > 255:
        path = os.path.join(path, "D" * 200)
        os.mkdir(path)
    name = "E" * (length - len(path) - 1)
    parent = os.open(path, os.O_RDONLY)
    try:
        os.mkdir(name, dir_fd=parent)
    finally:
        os.close(parent)
    return path, name


@pytest.fixture
def base(scratch):
    """The drive root of one test, a fresh directory, and its DOS name."""
    path = tempfile.mkdtemp(prefix="telcwd-", dir=scratch)
    return path, "Z:" + path.replace("/", "\\")


@pytest.mark.parametrize("case", [pytest.param(case, id=case.name) for case in TELCWD_CASES
                                  if case.only in (None, "native", "host")])
def test_case(telcwd_command, base, case):
    path, dos_root = base
    directory = os.path.join(path, case.cwd)
    os.makedirs(directory, exist_ok=True)
    run = subprocess.run(telcwd_command + case.args, cwd=directory, capture_output=True)
    check(run, 0, printed([case.line.replace("{root}", dos_root)]))


def test_host_root(telcwd_command):
    check(subprocess.run(telcwd_command, cwd="/", capture_output=True), 0,
          printed(["Telcwd: Z:\\"]))


@pytest.mark.parametrize("name, shown", CONTROL_NAMES, ids=[repr(n) for n, _ in CONTROL_NAMES])
def test_current_directory_named(telcwd_command, base, name, shown):
    path, dos_root = base
    directory = os.path.join(path.encode(), name)
    os.mkdir(directory)
    run = subprocess.run(telcwd_command, cwd=directory, capture_output=True)
    check(run, 0, b"Telcwd: " + dos_root.encode() + b"\\" + shown + b"\n")


# The host names a current directory of up to PATH_MAX - 1 characters; a
# deeper one is reported as unreadable, never cut short.
@pytest.mark.parametrize("length, status, line", [(4095, 0, None), (4096, 1, DIRECTORY_UNKNOWN)],
                         ids=["4095 characters", "4096 characters"])
def test_current_directory_of_length(telcwd_command, base, length, status, line):
    parent, name = long_directory(base[0], length)
    if line is None:
        line = "Telcwd: Z:" + os.path.join(parent, name).replace("/", "\\")
    run = subprocess.run(telcwd_command, cwd=parent, preexec_fn=lambda: os.chdir(name),
                         capture_output=True)
    check(run, status, printed([line]))


def test_removed_current_directory(telcwd_command, base):
    """A directory removed while in use has no name to print."""
    gone = os.path.join(base[0], "GONE")
    os.mkdir(gone)
    run = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && shift && exec "$@"', "sh", gone]
                         + telcwd_command, capture_output=True)
    check(run, 1, printed([DIRECTORY_UNKNOWN]))


# A line that was not written is never reported as success, however long it
# is: from a current directory of 4,086 bytes on, the line (4,097 bytes) is
# longer than the C library's own output buffer. Nothing that reaches
# /dev/full or a pipe whose reader has gone can be read back; a file that
# takes only the line's first bytes shows that the line was written and cut.
SINKS = ["/dev/full", "a closed pipe"]
LINE_LENGTHS = [None, 4085, 4086, 4095]


@pytest.mark.parametrize("sink", SINKS)
@pytest.mark.parametrize("length", LINE_LENGTHS,
                         ids=["short directory" if n is None else "%d characters" % n
                              for n in LINE_LENGTHS])
def test_line_not_written(telcwd_command, base, sink, length):
    cwd, name = (base[0], ".") if length is None else long_directory(base[0], length)
    if sink == "/dev/full":
        writer = os.open("/dev/full", os.O_WRONLY)
    else:
        reader, writer = os.pipe()
        os.close(reader)
    try:
        run = subprocess.run(telcwd_command, cwd=cwd, preexec_fn=lambda: os.chdir(name),
                             stdout=writer, stderr=subprocess.PIPE)
    finally:
        os.close(writer)
    check(run, 2, None)


def test_standard_output_full_after_8_bytes(telcwd_command, base):
    cut = os.path.join(base[0], "CUT.TXT")
    with open(cut, "wb") as out:
        run = subprocess.run(telcwd_command, cwd=base[0], stdout=out, stderr=subprocess.PIPE,
                             preexec_fn=file_size_limit(len(CUT_LINE)))
    with open(cut, "rb") as out:
        run.stdout = out.read()
    check(run, 2, CUT_LINE)
