"""Runs a native Zapdir and Telcwd where the host turns hostile: a directory
that cannot be listed, a listing that fails halfway, a rival run on the same
directory, a listed file that another kind replaces before its turn, a reader
that has gone, and (in a chroot, as root or under unshare -r) the real root.

Each check is a test with a sandbox of its own, judged by the exact status,
the exact output and, separately, what is left in the sandbox.
Usage: pytest hostile.py [--zapdir=ZAPDIR] [--telcwd=TELCWD]
                         [--zapdir-static=STATIC_ZAPDIR] [-m "not chroot"] [-k NAME]
(the chroot checks run STATIC_ZAPDIR, a Zapdir that needs no libraries;
-m "not chroot" leaves them out)
"""
import os
import shutil
import signal
import socket
import stat
import subprocess
import tempfile
import time

import pytest

from harness import (as_root, find_tool, listing, make_tree, many_files, no_faults, remove_tree,
                     require_tools, run_faults)
from messages import FILE_NOT_DELETED, not_removed

NOBODY = 65534


@pytest.fixture(scope="session")
def sandboxes():
    """The folder that holds every check's sandbox, removed at the end; a
    user without rights must reach it for the unlistable directory."""
    base = tempfile.mkdtemp(prefix="zapdir-hostile-")
    os.chmod(base, 0o755)
    yield base
    remove_tree(base)


@pytest.fixture
def sandbox(sandboxes):
    """Makes the check's own sandbox: the files (with "x" in each) in the
    directories, D1 alone unless told."""
    def make(files=(), directories=("D1",)):
        root = tempfile.mkdtemp(prefix="check-", dir=sandboxes)
        os.chmod(root, 0o755)
        make_tree(root, [directory + "/" for directory in directories] + list(files))
        return root
    return make


@pytest.fixture(scope="session")
def strace():
    require_tools({"strace": "strace"}, "the traced checks")


def lines(*text):
    return "".join(line + "\n" for line in text).encode()


def test_unlistable_directory(zapdir, sandbox):
    """A directory that exists but cannot be listed hides files that stay."""
    root = sandbox(["D1/A.TXT", "D1/B.TXT"])
    before = listing(root)
    command = zapdir + ["D1\\"]
    if os.geteuid() == 0:
        # Root reads any directory: the run is made as a user without rights.
        require_tools({"setpriv": "util-linux"}, "the unlistable directory's check")
        for top, dirs, files in os.walk(root):
            for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY)
        command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                   "--clear-groups"] + command
    # Writable and searchable, so that its files could go, but not readable.
    os.chmod(os.path.join(root, "D1"), 0o300)
    run = subprocess.run(command, cwd=root, capture_output=True, timeout=60)
    os.chmod(os.path.join(root, "D1"), 0o755)
    no_faults(run_faults(run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"), root, before))


# The call of getdents64 that fails, and the files that D1 holds: the first
# fails at once, the second after a first block of entries.
FAILING_READS = [pytest.param(1, 10, id="directory read failing at call 1"),
                 pytest.param(2, 3000, id="directory read failing at call 2")]


@pytest.mark.parametrize("when, count", FAILING_READS)
def test_failing_directory_read(zapdir, sandbox, strace, when, count):
    """A directory read that fails leaves files that the run must not call deleted."""
    root = sandbox()
    many_files(root, "D1", count)
    before = listing(root)
    run = subprocess.run(["strace", "-f", "-o", "/dev/null",
                          "-e", "inject=getdents64:error=EIO:when=%d" % when] + zapdir + ["D1\\"],
                         cwd=root, capture_output=True, timeout=120)
    left = listing(root)
    if when == 1:
        faults = run_faults(run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"), root, before)
    else:
        # The first block of entries is deleted; what the failed read would
        # have given stays, and so does the directory.
        faults = run_faults(run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"))
        if not (left and left[0] == "D1/" and 1 < len(left) < len(before)):
            faults.append("left %d of %d entries" % (len(left), len(before)))
    no_faults(faults)


def test_two_runs_at_once(zapdir, sandbox):
    """Two runs on one directory at once: a file that the other run deleted
    first is deleted, so one run removes the directory and the other finds it
    gone; neither reports a file that stays."""
    root = sandbox()
    many_files(root, "D1", 20000)
    runs = [subprocess.Popen(zapdir + ["D1\\"], cwd=root, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE) for _ in range(2)]
    results = sorted((run.wait(timeout=120), run.stdout.read(), run.stderr.read())
                     for run in runs)
    for run in runs:
        run.stdout.close()
        run.stderr.close()
    expected = [(2, lines(*not_removed("D1")), b""), (3, b"", b"")]
    faults = [] if results == expected else ["got %r, expected %r" % (results, expected)]
    faults += ["left %s" % listing(root)[:10]] if listing(root) else []
    no_faults(faults)


def make_socket(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.bind(path)


def make_device(path):
    os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3))


# What may take a listed entry's place: a device only where the run may make
# one, as root.
REPLACEMENTS = [("a FIFO", os.mkfifo), ("a socket", make_socket), ("a device", make_device)]


@pytest.mark.parametrize("kind, other, make", [
    pytest.param(kind, other, make, id="%s in place of a listed %s" % (other, kind))
    for kind in ("file", "link") for other, make in REPLACEMENTS])
def test_replaced_before_its_turn(zapdir, sandbox, strace, kind, other, make):
    """D1 holds two entries of one kind, both listed before the first is
    deleted. The run is stopped as its first deletion is made; the entry left
    is then replaced by a FIFO, a socket or a device, which must stay, its
    deletion failed."""
    if other == "a device" and os.geteuid() != 0:
        pytest.skip("only root may make a device")
    root = sandbox(["D1/A", "D1/B"] if kind == "file" else [])
    if kind == "link":
        os.symlink("../NOWHERE", os.path.join(root, "D1/A"))
        os.symlink("../NOWHERE", os.path.join(root, "D1/B"))
    tracer = subprocess.Popen(
        ["strace", "-f", "-o", "/dev/null",
         "-e", "inject=unlinkat:signal=SIGSTOP:when=1"] + zapdir + ["D1\\"],
        cwd=root, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    # The signal is pending from the deletion's start, so the run stops as
    # that deletion ends, before it looks at the other entry; until then one
    # entry is gone and the other still listed.
    directory = os.path.join(root, "D1")
    deadline = time.monotonic() + 60
    while len(os.listdir(directory)) == 2 and time.monotonic() < deadline:
        time.sleep(0.01)
    left = os.listdir(directory)
    if len(left) == 1:
        os.remove(os.path.join(directory, left[0]))
        make(os.path.join(directory, left[0]))
    # The stop may come a moment after the deletion shows: the run is woken
    # until it ends.
    with open("/proc/%d/task/%d/children" % (tracer.pid, tracer.pid)) as f:
        runs = [int(pid) for pid in f.read().split()]
    while True:
        for run in runs:
            try:
                os.kill(run, signal.SIGCONT)
            except ProcessLookupError:
                pass
        try:
            out, err = tracer.communicate(timeout=0.1)
            break
        except subprocess.TimeoutExpired:
            if time.monotonic() > deadline:
                tracer.kill()
                raise
    assert len(left) == 1, "left %s at the first deletion" % left
    no_faults(run_faults(subprocess.CompletedProcess(tracer.args, tracer.returncode, out, err),
                         4, lines(FILE_NOT_DELETED % ("D1\\" + left[0])), root,
                         ["D1/", "D1/" + left[0]]))


# A reader that has gone makes the write fail; it never kills the program.
# Zapdir's status still tells what happened to the files, and Telcwd's says
# that its line was lost. Each run: its name, the program, its arguments, the
# status and what is left of D1 and its read-only file.
CLOSED_PIPE_RUNS = [
    ("Zapdir, a read-only file", "zapdir", ["D1\\"], 4, ["D1/", "D1/RO.TXT"]),
    ("Zapdir, a missing directory", "zapdir", ["NODIR\\F"], 2, ["D1/", "D1/RO.TXT"]),
    ("Zapdir, the usage", "zapdir", ["/?"], 0, ["D1/", "D1/RO.TXT"]),
    ("Telcwd", "telcwd", [], 2, ["D1/", "D1/RO.TXT"]),
]


@pytest.mark.parametrize("program, args, status, left", [
    pytest.param(*run[1:], id="closed pipe: " + run[0]) for run in CLOSED_PIPE_RUNS])
def test_closed_pipe(request, sandbox, program, args, status, left):
    root = sandbox(["D1/RO.TXT"])
    os.chmod(os.path.join(root, "D1/RO.TXT"), 0o444)
    reader, writer = os.pipe()
    os.close(reader)
    try:
        run = subprocess.run(request.getfixturevalue(program) + args, cwd=root, stdout=writer,
                             stderr=subprocess.PIPE, timeout=60)
    finally:
        os.close(writer)
    no_faults(run_faults(run, status, None, root, left))


# The real root, as a chroot shows it to a static Zapdir run as root: the
# program itself, a file, a merged /usr's link, a link back to the root and a
# directory with a file. Every entry of the root stays, however the path
# reaches it; the walk upward goes on as usual (the root itself is never
# removed), and a directory below the root is cleared as any other.
ROOT_RUNS = [
    ("a file of the root", ["/NAME"], 1, []),
    ("the root by a backslash", ["\\x"], 1, []),
    ("the root as the current directory", ["x"], 1, []),
    ("the root by two slashes", ["//x"], 2, not_removed("/")),
    ("the root by its dot", ["/./x"], 2, not_removed("/.")),
    ("the root as drive Z", ["Z:\\x"], 2, not_removed("Z:")),
    ("the root by a dot-dot", ["/usr/../x"], 2, not_removed("/usr/..")),
    ("the root by a link to it", ["ROOT\\x"], 2, not_removed("ROOT")),
    ("a directory below the root", ["/D1/"], 3, []),
]


@pytest.mark.chroot
@pytest.mark.parametrize("args, status, output", [
    pytest.param(*run[1:], id="real root, " + run[0]) for run in ROOT_RUNS])
def test_real_root(static_zapdir, sandbox, args, status, output):
    require_tools({"chroot": "coreutils"}, "the chroot checks")
    chroot = as_root([find_tool("chroot")])
    root = sandbox(["A.TXT", "usr/bin/sh", "D1/B.TXT"], ["usr/bin", "D1"])
    shutil.copy(static_zapdir, os.path.join(root, "ZAPDIR"))
    os.symlink("usr/bin", os.path.join(root, "bin"))
    os.symlink("/", os.path.join(root, "ROOT"))
    before = listing(root)
    left = [e for e in before if not (args == ["/D1/"] and e.startswith("D1/"))]
    run = subprocess.run(chroot + [root, "/ZAPDIR"] + args, capture_output=True, timeout=60)
    no_faults(run_faults(run, status, lines(*output), root, left))
