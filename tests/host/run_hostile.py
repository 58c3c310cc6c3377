"""Runs a native Zapdir and Telcwd where the host turns hostile: a directory
that cannot be listed, a listing that fails halfway, a look-up that is denied
or fails, a current directory that has lost its search bit, a rival run on the
same directory, a listed file that another kind replaces before its turn, a
reader that has gone, and (in a chroot, as root or under unshare -r) the real
root, reached by the native program and by the arm64 one under its emulator.

Each check is a test with a sandbox of its own, judged by the exact status,
the exact output and, separately, what is left in the sandbox.
Usage: pytest run_hostile.py [--zapdir=ZAPDIR] [--telcwd=TELCWD]
                             [--zapdir-static=STATIC_ZAPDIR] [--zapdir-arm64=ARM64_ZAPDIR]
                             [--emulator="COMMAND ARG..."] [-m "not chroot"] [-k NAME]
(the chroot checks run STATIC_ZAPDIR, a Zapdir that needs no libraries, and
ARM64_ZAPDIR under the emulator, which is copied into the chroot with the
libraries both need; -m "not chroot" leaves them out, -k "not arm64" the
arm64 ones)
"""
import os
import re
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

import pytest

from harness import (CHROOT, can_unshare, chroot_command, find_tool, listing, make_tree,
                     many_files, no_faults, printed, require_tools, run_faults)
from messages import FILE_NOT_DELETED, PATH_NOT_CHECKED, not_deleted, not_removed

NOBODY = 65534


@pytest.fixture(scope="session")
def arm64_zapdir(emulator, zapdir_arm64):
    """The arm64 Zapdir and the command that runs it, by default the one that
    cmake/aarch64-linux-gnu.cmake names."""
    command = emulator or ["qemu-aarch64", "-L", "/usr/aarch64-linux-gnu"]
    require_tools({command[0]: "qemu-user"}, "the arm64 program's chroot checks")
    return zapdir_arm64, command


@pytest.fixture
def sandbox(scratch):
    """Makes the check's own sandbox: the files (with "x" in each) in the
    directories, D1 alone unless told."""
    def make(files=(), directories=("D1",)):
        root = tempfile.mkdtemp(prefix="check-", dir=scratch)
        os.chmod(root, 0o755)
        make_tree(root, [directory + "/" for directory in directories] + list(files))
        return root
    return make


@pytest.fixture(scope="session")
def strace():
    require_tools({"strace": "strace"}, "the traced checks")


def unprivileged(command, owned):
    """command as a user without rights, who owns the trees owned: root reads
    and searches any directory, so as root the run is made as nobody."""
    if os.geteuid() != 0:
        return command
    require_tools({"setpriv": "util-linux"}, "the checks as a user without rights")
    for tree in owned:
        for top, dirs, files in os.walk(tree):
            for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY, follow_symlinks=False)
    return [find_tool("setpriv"), "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
            "--clear-groups"] + command


def test_unlistable_directory(zapdir, sandbox):
    """A directory that exists but cannot be listed hides files that stay."""
    root = sandbox(["D1/A.TXT", "D1/B.TXT"])
    before = listing(root)
    command = unprivileged([zapdir, "D1\\"], [root])
    # Writable and searchable, so that its files could go, but not readable.
    os.chmod(os.path.join(root, "D1"), 0o300)
    run = subprocess.run(command, cwd=root, capture_output=True, timeout=60)
    os.chmod(os.path.join(root, "D1"), 0o755)
    no_faults(run_faults(run, 4, printed([FILE_NOT_DELETED % "D1\\*.*"]), root, before))


# A last component whose look-up fails with anything but "no such entry" may
# name a directory: the path is refused before anything is touched. w/build
# is a link into sec: one that another user keeps to himself (the look-up is
# denied), or one whose look-up fails as on a failing disk.
@pytest.mark.parametrize("failure", ["denied", "failing"])
def test_last_component_not_checked(zapdir, sandbox, strace, failure):
    if failure == "denied" and os.geteuid() != 0:
        pytest.skip("only root may run the program as another user")
    root = sandbox(["w/README", "w/Makefile", "sec/inner/F"], ["w", "sec/inner"])
    os.symlink("../sec/inner", os.path.join(root, "w/build"))
    before = listing(root)
    if failure == "denied":
        command = unprivileged([zapdir, "build"], [os.path.join(root, "w")])
        os.chmod(os.path.join(root, "sec"), 0o700)
    else:
        when = call_number([zapdir, "build"], os.path.join(root, "w"), "newfstatat",
                           r'newfstatat\(AT_FDCWD, "build",')
        command = ["strace", "-f", "-o", "/dev/null",
                   "-e", "inject=newfstatat:error=EIO:when=%d" % when, zapdir, "build"]
    run = subprocess.run(command, cwd=os.path.join(root, "w"), capture_output=True, timeout=60)
    os.chmod(os.path.join(root, "sec"), 0o755)
    no_faults(run_faults(run, 6, printed([PATH_NOT_CHECKED % "build"]), root, before))


def test_current_directory_without_search_bit(zapdir, sandbox):
    """A current directory that has lost its search bit (as a chmod -R 644
    over a tree leaves it) stays: its ".." cannot be looked up, so that it
    cannot be told from the root, and the run fails as for a listing that
    cannot be read."""
    if os.geteuid() != 0:
        pytest.skip("only root may run the program as another user")
    root = sandbox([], ["P/D"])
    directory = os.path.join(root, "P/D")
    command = unprivileged([zapdir, directory + "/"], [os.path.join(root, "P")])
    os.chmod(directory, 0o600)
    run = subprocess.run(command, cwd=directory, capture_output=True, timeout=60)
    if os.path.isdir(directory):
        os.chmod(directory, 0o755)
    no_faults(run_faults(run, 4, printed(not_deleted(directory + "/*.*")), root, ["P/", "P/D/"]))


# A directory whose ".." cannot be looked up (no search bit: a "chmod -R 644"
# leaves it so) cannot be told from the root, and neither can one below an
# ancestor whose ".." cannot: its files stay, and the run fails as for a
# listing that cannot be read, never with status 2, which says they went.
# Each row: the directory made unsearchable, its mode, and the current
# directory, below build.
UNSEARCHABLE = [
    ("build/obj without its search bit", "build/obj", 0o644, ""),
    ("build/obj without any bit", "build/obj", 0o000, ""),
    ("an ancestor without its search bit", "", 0o600, "build"),
]


@pytest.mark.parametrize("directory, mode, cwd", [
    pytest.param(*row[1:], id=row[0]) for row in UNSEARCHABLE])
def test_directory_not_told_from_the_root(zapdir, sandbox, directory, mode, cwd):
    if cwd and os.geteuid() != 0:
        pytest.skip("only root may start a run below a directory it cannot search")
    root = sandbox(["build/obj/a.o", "build/obj/b.o"], ["build/obj"])
    before = listing(root)
    path = os.path.relpath("build/obj", cwd) + "/"
    command = unprivileged([zapdir, path], [root])
    os.chmod(os.path.join(root, directory), mode)
    run = subprocess.run(command, cwd=os.path.join(root, cwd), capture_output=True, timeout=60)
    os.chmod(os.path.join(root, directory), 0o755)
    no_faults(run_faults(run, 4, printed(not_deleted(path + "*.*")), root, before))


def call_number(command, cwd, call, line):
    """Which call of the system call call, counted from 1, is the first whose
    trace matches the pattern line, in a run of command in cwd, which makes
    the same calls as the run to be judged: a twin of its sandbox, or the
    sandbox itself where the run touches nothing there."""
    trace = os.path.join(cwd, ".trace")
    subprocess.run(["strace", "-o", trace, "-e", "trace=" + call] + command, cwd=cwd,
                   capture_output=True, timeout=60, check=False)
    with open(trace) as f:
        calls = [text for text in f.read().splitlines() if text.startswith(call + "(")]
    os.remove(trace)
    numbers = [n for n, text in enumerate(calls, 1) if re.match(line, text)]
    assert numbers, "no call of %s like %r" % (call, line)
    return numbers[0]


# A directory that cannot be compared with the root is kept whole, and the
# run fails as for a listing that cannot be read; one that cannot be compared
# with the current directory is not removed: each of the look-ups fails as on
# a failing disk. The failing call, as strace shows it, the status, the output
# and what is left of D1, which holds A.TXT.
STAT_FAILURES = [
    ("the root's", r'newfstatat\(AT_FDCWD, "/",', 4, not_deleted("D1/*.*"), ["D1/", "D1/A.TXT"]),
    ("the directory's '..'", r'newfstatat\(\d+, "\.\.",', 4, not_deleted("D1/*.*"),
     ["D1/", "D1/A.TXT"]),
    ("the directory's own, as it is removed", r'newfstatat\(AT_FDCWD, "D1",', 2,
     not_removed("D1"), ["D1/"]),
    ("the current directory's", r'newfstatat\(AT_FDCWD, "",', 2, not_removed("D1"), ["D1/"]),
]


@pytest.mark.parametrize("call, status, output, left", [
    pytest.param(*failure[1:], id="stat failing: " + failure[0]) for failure in STAT_FAILURES])
def test_stat_failing(zapdir, sandbox, strace, call, status, output, left):
    root = sandbox(["D1/A.TXT"])
    when = call_number([zapdir, "D1/"], sandbox(["D1/A.TXT"]), "newfstatat", call)
    run = subprocess.run(["strace", "-f", "-o", "/dev/null",
                          "-e", "inject=newfstatat:error=EIO:when=%d" % when, zapdir, "D1/"],
                         cwd=root, capture_output=True, timeout=60)
    no_faults(run_faults(run, status, printed(output), root, left))


def test_two_runs_at_once(zapdir, sandbox):
    """Two runs on one directory at once: a file that the other run deleted
    first is deleted, so one run removes the directory and the other finds it
    gone; neither reports a file that stays."""
    root = sandbox()
    many_files(root, "D1", 20000)
    runs = [subprocess.Popen([zapdir, "D1\\"], cwd=root, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE) for _ in range(2)]
    results = sorted((run.wait(timeout=120), run.stdout.read(), run.stderr.read())
                     for run in runs)
    for run in runs:
        run.stdout.close()
        run.stderr.close()
    expected = [(2, printed(not_removed("D1")), b""), (3, b"", b"")]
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
         "-e", "inject=unlinkat:signal=SIGSTOP:when=1", zapdir, "D1\\"],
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
                         4, printed([FILE_NOT_DELETED % ("D1\\" + left[0])]), root,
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
        run = subprocess.run([request.getfixturevalue(program)] + args, cwd=root, stdout=writer,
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
    root = sandbox(["A.TXT", "usr/bin/sh", "D1/B.TXT"], ["usr/bin", "D1"])
    shutil.copy(static_zapdir, os.path.join(root, "ZAPDIR"))
    os.symlink("usr/bin", os.path.join(root, "bin"))
    os.symlink("/", os.path.join(root, "ROOT"))
    before = listing(root)
    left = [e for e in before if not (args == ["/D1/"] and e.startswith("D1/"))]
    run = subprocess.run(chroot_command(root, ["/ZAPDIR"] + args), capture_output=True,
                         timeout=60)
    no_faults(run_faults(run, status, printed(output), root, left))


def loaded_objects(command, environment=None):
    """The files that the loader maps for command, as it names them."""
    run = subprocess.run(command, env=environment, capture_output=True, timeout=60, check=True)
    return re.findall(r"(/\S+) \(0x", run.stdout.decode())


def copy_in(root, path, source=None):
    """Copies source (by default path itself) to path inside root, through the
    root's own links."""
    target = root + path
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copy(source or path, target)


def merged_root(sandbox):
    """A root as a merged /usr has it: a file of its own, the bin, lib, lib64
    and sbin links, and directories to start from and to clear."""
    root = sandbox(["ROOTFILE", "D3/F"],
                   ["usr/bin", "usr/lib", "usr/lib64", "usr/sbin", "D1/D2", "D3"])
    for link in ("bin", "lib", "lib64", "sbin"):
        os.symlink("usr/" + link, os.path.join(root, link))
    return root


def native_in_root(root, static_zapdir):
    copy_in(root, "/usr/bin/zapdir", static_zapdir)
    return ["/usr/bin/zapdir"]


def arm64_in_root(root, arm64_zapdir):
    """The emulator and the libraries it loads, the arm64 loader and C library
    in the emulator's -L prefix, and the program."""
    program, command = arm64_zapdir
    qemu = find_tool(command[0])
    copy_in(root, qemu)
    for library in loaded_objects([qemu], dict(os.environ, LD_TRACE_LOADED_OBJECTS="1")):
        copy_in(root, library)
    prefix = command[command.index("-L") + 1] if "-L" in command else ""
    for library in loaded_objects(command + ["-E", "LD_TRACE_LOADED_OBJECTS=1", program]):
        copy_in(root, prefix + library)
    copy_in(root, "/usr/bin/zapdir", program)
    return [qemu] + command[1:] + ["/usr/bin/zapdir"]


# The real root reached by relative paths from below, which the arm64 program
# sees as the native one does: its emulator answers a look-up of "/" with its
# -L prefix, but never a relative path. Each run: its name, the current
# directory, the arguments, the status and the output; only the run that names
# D3 clears and removes it.
RELATIVE_ROOT_RUNS = [
    ("as the current directory", "", ["x"], 1, []),
    ("by ../x, one level down", "D1", ["../x"], 2, not_removed("..")),
    ("by ../../x, two levels down", "D1/D2", ["../../x"], 2, not_removed("../..")),
    ("by ..\\..\\, two levels down", "D1/D2", ["..\\..\\"], 2, not_removed("..\\..")),
    ("a directory below it, by ../../D3/", "D1/D2", ["../../D3/"], 3, []),
]
ROOT_PROGRAMS = [("amd64", native_in_root, "static_zapdir"),
                 ("arm64 under its emulator", arm64_in_root, "arm64_zapdir")]


@pytest.mark.chroot
@pytest.mark.parametrize("install, program, cwd, args, status, output", [
    pytest.param(install, program, *run[1:], id="real root %s, %s" % (run[0], name))
    for name, install, program in ROOT_PROGRAMS for run in RELATIVE_ROOT_RUNS])
def test_real_root_by_relative_path(request, sandbox, install, program, cwd, args, status,
                                    output):
    root = merged_root(sandbox)
    command = install(root, request.getfixturevalue(program))
    before = listing(root)
    left = [e for e in before if not (args == ["../../D3/"] and e.startswith("D3/"))]
    run = subprocess.run(chroot_command(root, command + args, "/" + cwd), capture_output=True,
                         timeout=60)
    no_faults(run_faults(run, status, printed(output), root, left))


@pytest.mark.chroot
def test_real_root_with_failing_stat(static_zapdir, sandbox, strace):
    """The root is still known when its look-up as "/" fails (as on a
    failing disk): it is its own "..". strace follows the command that enters
    the chroot into the program."""
    root = merged_root(sandbox)
    native_in_root(root, static_zapdir)
    before = listing(root)
    run = subprocess.run(["strace", "-f", "-o", "/dev/null", "-P", "/",
                          "-e", "inject=newfstatat:error=EIO"]
                         + chroot_command(root, ["/usr/bin/zapdir", "../x"], "/D1"),
                         capture_output=True, timeout=60)
    no_faults(run_faults(run, 2, printed(not_removed("..")), root, before))


# A bind mount of the root, as a chroot's root is bound below itself at
# /srv/r: a directory with a parent, but the device and inode of the root.
# The arm64 program's emulator answers "/" with its -L prefix, so only the
# climb of ".." tells this root. Everything stays; the mount point cannot be
# removed. The mount is made in a mount namespace of the run's own, and the
# machine's own root is never touched.
@pytest.mark.chroot
@pytest.mark.parametrize("install, program", [
    pytest.param(install, program, id="real root by a bind mount, " + name)
    for name, install, program in ROOT_PROGRAMS])
def test_real_root_by_bind_mount(request, sandbox, install, program):
    unshare = find_tool("unshare")
    if unshare is None or (os.geteuid() != 0 and not can_unshare()):
        pytest.skip("a bind mount needs root, or user namespaces for unshare -r")
    as_root = [] if os.geteuid() == 0 else ["-r"]
    # Where the machine's own root is no mount point (a chroot), no mount
    # namespace can be made private, and a mount in a shared one would reach
    # the machine's.
    private = subprocess.run([unshare] + as_root + ["-m", "true"], capture_output=True)
    if private.returncode != 0:
        pytest.skip("no private mount namespace here: " + private.stderr.decode().strip())
    root = merged_root(sandbox)
    command = install(root, request.getfixturevalue(program))
    os.makedirs(os.path.join(root, "srv/r"))
    before = listing(root)
    chroot = [sys.executable, "-c", CHROOT, root, "/"] + command + ["/srv/r/x"]
    mount = 'mount --bind "$1" "$1/srv/r" && shift && exec "$@"'
    run = subprocess.run([unshare] + as_root + ["-m", "sh", "-c", mount, "sh", root] + chroot,
                         capture_output=True, timeout=60)
    no_faults(run_faults(run, 2, printed(not_removed("/srv/r")), root, before))
