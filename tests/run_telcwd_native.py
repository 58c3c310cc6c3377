"""Runs Telcwd's table against a native Telcwd, then the host's own cases:
the root, names holding control bytes, the longest current directory the host
names and one past it, a removed current directory and a full standard output.
Usage: run_telcwd_native.py [--emulator="COMMAND ARG..."] TELCWD
(--emulator as for run_native.py)
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

from messages import DIRECTORY_UNKNOWN
from run_native import program_command
from telcwd_cases import TELCWD_CASES


# Names only a host can have, and the line that shows them: every byte from 0
# to 31, and 127, is shown as '?', so the line is one line and cannot drive
# the terminal; bytes above 127 are the name's own.
CONTROL_NAMES = [
    (b"NL\nESC\x1b[2J", b"NL?ESC?[2J"),
    (b"TAB\tUS\x1fDEL\x7fSOH\x01CR\r", b"TAB?US?DEL?SOH?CR?"),
    (b"caf\xc3\xa9 \x80\xff", b"caf\xc3\xa9 \x80\xff"),
]

# What a file that may grow to 8 bytes keeps of the line: a longer write
# fails there as on a full disk.
CUT_LINE = b"Telcwd: "


def check(name, run, status, output, faults):
    """Output None: a run whose output cannot be read back, judged by the rest."""
    if (run.returncode != status or (output is not None and run.stdout != output)
            or run.stderr):
        faults.append("%s: status %d, output %r, stderr %r; expected %d, %r"
                      % (name, run.returncode, run.stdout and run.stdout[-200:],
                         run.stderr[:200], status, output and output[-200:]))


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


def limit_file_size():
    signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
    resource.setrlimit(resource.RLIMIT_FSIZE, (len(CUT_LINE), len(CUT_LINE)))


def main():
    telcwd = program_command(sys.argv[1:])
    base = tempfile.mkdtemp(prefix="telcwd-native-")
    dos_root = "Z:" + base.replace("/", "\\")
    faults = []
    cases = 0
    try:
        for case in TELCWD_CASES:
            if case.only not in (None, "native", "host"):
                continue
            directory = os.path.join(base, case.cwd)
            os.makedirs(directory, exist_ok=True)
            run = subprocess.run(telcwd + case.args, cwd=directory, capture_output=True)
            check(case.name, run, 0, (case.line.replace("{root}", dos_root) + "\n").encode(),
                  faults)
            cases += 1

        run = subprocess.run(telcwd, cwd="/", capture_output=True)
        check("host root", run, 0, b"Telcwd: Z:\\\n", faults)

        for name, shown in CONTROL_NAMES:
            directory = os.path.join(base.encode(), name)
            os.mkdir(directory)
            run = subprocess.run(telcwd, cwd=directory, capture_output=True)
            check("current directory %r" % name, run, 0,
                  b"Telcwd: " + dos_root.encode() + b"\\" + shown + b"\n", faults)
            cases += 1

        # The host names a current directory of up to PATH_MAX - 1 characters;
        # a deeper one is reported as unreadable, never cut short.
        for length, status, line in ((4095, 0, None),
                                     (4096, 1, DIRECTORY_UNKNOWN)):
            parent, name = long_directory(base, length)
            if line is None:
                line = "Telcwd: Z:" + os.path.join(parent, name).replace("/", "\\")
            run = subprocess.run(telcwd, cwd=parent, preexec_fn=lambda: os.chdir(name),
                                 capture_output=True)
            check("current directory of %d characters" % length, run, status,
                  (line + "\n").encode(), faults)

        # A directory removed while in use has no name to print.
        gone = os.path.join(base, "GONE")
        os.mkdir(gone)
        run = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && shift && exec "$@"', "sh", gone]
                             + telcwd, capture_output=True)
        check("removed current directory", run, 1,
              DIRECTORY_UNKNOWN.encode() + b"\n", faults)

        # A line that was not written is never reported as success. Nothing
        # that reaches /dev/full can be read back; a file that takes only the
        # line's first bytes shows that the line was written and cut.
        with open("/dev/full", "wb") as full:
            run = subprocess.run(telcwd, cwd=base, stdout=full, stderr=subprocess.PIPE)
        check("full standard output", run, 2, None, faults)
        cut = os.path.join(base, "CUT.TXT")
        with open(cut, "wb") as out:
            run = subprocess.run(telcwd, cwd=base, stdout=out, stderr=subprocess.PIPE,
                                 preexec_fn=limit_file_size)
        with open(cut, "rb") as out:
            run.stdout = out.read()
        check("standard output full after %d bytes" % len(CUT_LINE), run, 2, CUT_LINE, faults)
        cases += 6
    finally:
        shutil.rmtree(base)
    for fault in faults:
        print("FAIL " + fault)
    print("%d passed, %d failed" % (cases - len(faults), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
