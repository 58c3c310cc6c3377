"""Runs a native Zapdir and Telcwd where the host turns hostile: a directory
that cannot be listed, a listing that fails halfway, a rival run on the same
directory, a listed file that another kind replaces before its turn, a reader
that has gone, and (as root, in a chroot) the real root.

Each check gets a sandbox of its own and is judged by the exact status, the
exact output and, separately, what is left in the sandbox.
Usage: hostile.py ZAPDIR TELCWD [STATIC_ZAPDIR]
(the chroot check needs STATIC_ZAPDIR, a Zapdir that needs no libraries)
"""
import os
import shutil
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

from messages import FILE_NOT_DELETED, not_removed  # noqa: E402
from run_native import listing, remove_sandbox  # noqa: E402

NOBODY = 65534


class Checks:
    def __init__(self, base):
        self.base = base
        self.count = 0
        self.checked = set()
        self.faults = []

    def sandbox(self, files=(), directories=("D1",)):
        self.count += 1
        root = os.path.join(self.base, "check%02d" % self.count)
        for directory in directories:
            os.makedirs(os.path.join(root, directory))
        for name in files:
            with open(os.path.join(root, name), "w") as f:
                f.write("x")
        return root

    def judge(self, name, run, status, output, root=None, left=None):
        self.checked.add(name)
        faults = []
        if run.returncode != status:
            faults.append("status %d, expected %d" % (run.returncode, status))
        if run.stdout is not None and run.stdout != output:
            faults.append("output %r, expected %r" % (run.stdout[:300], output[:300]))
        if run.stderr:
            faults.append("stderr %r" % run.stderr[:300])
        if root is not None and listing(root) != sorted(left):
            faults.append("left %s, expected %s" % (listing(root)[:10], sorted(left)[:10]))
        if faults:
            self.faults.append((name, "; ".join(faults)))

    def fail(self, name, reason):
        self.checked.add(name)
        self.faults.append((name, reason))


def lines(*text):
    return "".join(line + "\n" for line in text).encode()


def many_files(root, directory, count):
    for i in range(count):
        open(os.path.join(root, directory, "F%06d.TXT" % i), "w").close()


def unlistable_directory(checks, zapdir):
    """A directory that exists but cannot be listed hides files that stay."""
    root = checks.sandbox(["D1/A.TXT", "D1/B.TXT"])
    before = listing(root)
    command = [zapdir, "D1\\"]
    if os.geteuid() == 0:
        # Root reads any directory: the run is made as a user without rights.
        if shutil.which("setpriv") is None:
            checks.fail("unlistable directory", "setpriv is missing (package util-linux)")
            return
        for top, dirs, files in os.walk(root):
            for name in [top] + [os.path.join(top, n) for n in dirs + files]:
                os.chown(name, NOBODY, NOBODY)
        os.chmod(checks.base, 0o755)
        command = ["setpriv", "--reuid=%d" % NOBODY, "--regid=%d" % NOBODY,
                   "--clear-groups"] + command
    # Writable and searchable, so that its files could go, but not readable.
    os.chmod(os.path.join(root, "D1"), 0o300)
    run = subprocess.run(command, cwd=root, capture_output=True, timeout=60)
    os.chmod(os.path.join(root, "D1"), 0o755)
    checks.judge("unlistable directory", run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"),
                 root, before)


def failing_listing(checks, zapdir):
    """A directory read that fails, at once or after its first block of
    entries, leaves files that the run must not call deleted."""
    if shutil.which("strace") is None:
        checks.fail("failing directory read", "strace is missing (package strace)")
        return
    for when, count in ((1, 10), (2, 3000)):
        name = "directory read failing at call %d" % when
        root = checks.sandbox()
        many_files(root, "D1", count)
        before = listing(root)
        run = subprocess.run(["strace", "-f", "-o", "/dev/null",
                              "-e", "inject=getdents64:error=EIO:when=%d" % when, zapdir, "D1\\"],
                             cwd=root, capture_output=True, timeout=120)
        left = listing(root)
        if when == 1:
            checks.judge(name, run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"), root, before)
            continue
        # The first block of entries is deleted; what the failed read would
        # have given stays, and so does the directory.
        checks.judge(name, run, 4, lines(FILE_NOT_DELETED % "D1\\*.*"))
        if not (left and left[0] == "D1/" and 1 < len(left) < len(before)):
            checks.fail(name, "left %d of %d entries" % (len(left), len(before)))


def rival_runs(checks, zapdir):
    """Two runs on one directory at once: a file that the other run deleted
    first is deleted, so one run removes the directory and the other finds it
    gone; neither reports a file that stays."""
    root = checks.sandbox()
    many_files(root, "D1", 20000)
    runs = [subprocess.Popen([zapdir, "D1\\"], cwd=root, stdout=subprocess.PIPE,
                             stderr=subprocess.PIPE) for _ in range(2)]
    results = sorted((run.wait(timeout=120), run.stdout.read(), run.stderr.read())
                     for run in runs)
    for run in runs:
        run.stdout.close()
        run.stderr.close()
    expected = [(2, lines(*not_removed("D1")), b""), (3, b"", b"")]
    if results != expected:
        checks.fail("two runs at once", "got %r, expected %r" % (results, expected))
    if listing(root) != []:
        checks.fail("two runs at once", "left %s" % listing(root)[:10])


def make_socket(path):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
        s.bind(path)


# What may take a listed entry's place: a device only where the run may make
# one, as root.
REPLACEMENTS = [("a FIFO", os.mkfifo), ("a socket", make_socket),
                ("a device", lambda path: os.mknod(path, 0o666 | stat.S_IFCHR, os.makedev(1, 3)))]


def replaced_before_its_turn(checks, zapdir):
    """D1 holds two entries of one kind, both listed before the first is
    deleted. The run is stopped as its first deletion is made; the entry left
    is then replaced by a FIFO, a socket or a device, which must stay, its
    deletion failed."""
    if shutil.which("strace") is None:
        checks.fail("entry replaced before its turn", "strace is missing (package strace)")
        return
    for kind in ("file", "link"):
        for other, make in REPLACEMENTS:
            name = "%s in place of a listed %s" % (other, kind)
            if other == "a device" and os.geteuid() != 0:
                print("SKIP %s: only root may make a device" % name)
                continue
            root = checks.sandbox(["D1/A", "D1/B"] if kind == "file" else [])
            if kind == "link":
                os.symlink("../NOWHERE", os.path.join(root, "D1/A"))
                os.symlink("../NOWHERE", os.path.join(root, "D1/B"))
            tracer = subprocess.Popen(
                ["strace", "-f", "-o", "/dev/null",
                 "-e", "inject=unlinkat:signal=SIGSTOP:when=1", zapdir, "D1\\"],
                cwd=root, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            # The signal is pending from the deletion's start, so the run stops
            # as that deletion ends, before it looks at the other entry; until
            # then one entry is gone and the other still listed.
            directory = os.path.join(root, "D1")
            deadline = time.monotonic() + 60
            while len(os.listdir(directory)) == 2 and time.monotonic() < deadline:
                time.sleep(0.01)
            left = os.listdir(directory)
            if len(left) == 1:
                os.remove(os.path.join(directory, left[0]))
                make(os.path.join(directory, left[0]))
            # The stop may come a moment after the deletion shows: the run is
            # woken until it ends.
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
            if len(left) != 1:
                checks.fail(name, "left %s at the first deletion" % left)
                continue
            checks.judge(name, subprocess.CompletedProcess(tracer.args, tracer.returncode, out,
                                                           err),
                         4, lines(FILE_NOT_DELETED % ("D1\\" + left[0])), root,
                         ["D1/", "D1/" + left[0]])


def closed_pipe(checks, zapdir, telcwd):
    """A reader that has gone makes the write fail; it never kills the
    program. Zapdir's status still tells what happened to the files, and
    Telcwd's says that its line was lost."""
    runs = [("Zapdir, a read-only file", [zapdir, "D1\\"], 4, ["D1/", "D1/RO.TXT"]),
            ("Zapdir, a missing directory", [zapdir, "NODIR\\F"], 2, ["D1/", "D1/RO.TXT"]),
            ("Zapdir, the usage", [zapdir, "/?"], 0, ["D1/", "D1/RO.TXT"]),
            ("Telcwd", [telcwd], 2, ["D1/", "D1/RO.TXT"])]
    for name, command, status, left in runs:
        root = checks.sandbox(["D1/RO.TXT"])
        os.chmod(os.path.join(root, "D1/RO.TXT"), 0o444)
        reader, writer = os.pipe()
        os.close(reader)
        try:
            run = subprocess.run(command, cwd=root, stdout=writer, stderr=subprocess.PIPE,
                                 timeout=60)
        finally:
            os.close(writer)
        checks.judge("closed pipe: " + name, run, status, None, root, left)


# The real root, as a chroot shows it to a static Zapdir run as root: the
# program itself, a file, a merged /usr's link, a link back to the root and a
# directory with a file. Every entry of the root stays, however the path
# reaches it; the walk upward goes on as usual (the root itself is never
# removed), and a directory below the root is cleared as any other.
ROOT_RUNS = [
    (["/NAME"], 1, []),
    (["\\x"], 1, []),
    (["x"], 1, []),
    (["//x"], 2, not_removed("/")),
    (["/./x"], 2, not_removed("/.")),
    (["Z:\\x"], 2, not_removed("Z:")),
    (["/usr/../x"], 2, not_removed("/usr/..")),
    (["ROOT\\x"], 2, not_removed("ROOT")),
    (["/D1/"], 3, []),
]


def real_root(checks, static_zapdir):
    if os.geteuid() != 0:
        print("SKIP the real root in a chroot: only root may chroot")
        return
    for args, status, output in ROOT_RUNS:
        root = checks.sandbox(["A.TXT", "usr/bin/sh", "D1/B.TXT"], ["usr/bin", "D1"])
        shutil.copy(static_zapdir, os.path.join(root, "ZAPDIR"))
        os.symlink("usr/bin", os.path.join(root, "bin"))
        os.symlink("/", os.path.join(root, "ROOT"))
        before = listing(root)
        left = [e for e in before if not (args == ["/D1/"] and e.startswith("D1/"))]
        run = subprocess.run(["chroot", root, "/ZAPDIR"] + args, capture_output=True,
                             timeout=60)
        checks.judge("real root, %r" % args, run, status, lines(*output), root, left)


def main():
    zapdir, telcwd = (os.path.abspath(p) for p in sys.argv[1:3])
    base = tempfile.mkdtemp(prefix="zapdir-hostile-")
    checks = Checks(base)
    try:
        unlistable_directory(checks, zapdir)
        failing_listing(checks, zapdir)
        rival_runs(checks, zapdir)
        replaced_before_its_turn(checks, zapdir)
        closed_pipe(checks, zapdir, telcwd)
        if len(sys.argv) > 3:
            real_root(checks, os.path.abspath(sys.argv[3]))
    finally:
        remove_sandbox(base)
    for name, fault in checks.faults:
        print("FAIL %s: %s" % (name, fault))
    failed = {name for name, _ in checks.faults}
    print("%d passed, %d failed" % (len(checks.checked - failed), len(failed)))
    return 1 if checks.faults else 0


if __name__ == "__main__":
    sys.exit(main())
