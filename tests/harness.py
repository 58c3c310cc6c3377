"""What the Python suites share: the repository's files, the trees they
build, the listing of what a run left, the output a run should print and the
judge of a run, and the host's tools and rights they need.

A tree is a list of entries in the fixture language of cases.py: "D1/" is a
directory, "D1/F.TXT" a file holding "x", and a suffix gives a kind (":r"
read-only, ":w" writable by the group alone, ":p" a FIFO, ":l=TARGET" a
symbolic link to TARGET, ":i" a file that the system itself refuses to
delete). The DOS attributes ":h" and ":s" have no host meaning: on the host
such an entry is a plain file.
"""
import functools
import os
import re
import resource
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

import pytest

# The repository's root, which the documents' paths start from.
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# A hidden file that keeps a sandbox standing for a drive root from being
# removed, as a root never is; no listing shows it.
KEEP = ".keep"

# Where Debian puts the tools that an ordinary user's PATH leaves out
# (mkfs.fat, ldconfig, chroot).
SYSTEM_FOLDERS = ("/usr/sbin", "/sbin")

# The files made immutable, which even root must make mutable to remove.
IMMUTABLE = []


def read_lines(path):
    """The lines of the text file at path, from the repository's root."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as text:
        return text.read().splitlines()


def printed(lines, line_end="\n"):
    """The bytes of lines as a program prints them, each ended with line_end."""
    return "".join(line + line_end for line in lines).encode()


def split_entry(entry):
    """An entry's path and its kind suffix ("" for none)."""
    match = re.fullmatch(r"(.*?)(?::([rhswpi]|l=.*))?", entry, re.S)
    return match.group(1), match.group(2) or ""


def refuse_deletion(path):
    """Makes the system refuse to delete the file at path: as root the file is
    made immutable, otherwise its directory is made read-only."""
    if os.geteuid() == 0:
        subprocess.run([find_tool("chattr"), "+i", path], check=True)
        IMMUTABLE.append(path)
    else:
        os.chmod(os.path.dirname(path), 0o555)


def make_tree(root, entries):
    """Makes the entries under root, which may exist already."""
    os.makedirs(root, exist_ok=True)
    for entry in entries:
        path, kind = split_entry(entry)
        full = os.path.join(root, path)
        if path.endswith("/"):
            os.makedirs(full, exist_ok=True)
        elif kind == "p":
            os.mkfifo(full)
        elif kind.startswith("l="):
            os.symlink(kind[2:], full)
        else:
            with open(full, "w") as f:
                f.write("x")
            if kind == "r":
                os.chmod(full, 0o444)
            elif kind == "w":
                os.chmod(full, 0o460)
            elif kind == "i":
                refuse_deletion(full)


def many_files(root, directory, count):
    """Adds count empty files to directory under root."""
    for i in range(count):
        open(os.path.join(root, directory, "F%06d.TXT" % i), "w").close()


def listing(root):
    """The sorted entries under root, in the fixture language's form (a
    directory ends with "/", a link to one does not); the sandbox's own
    hidden file is left out."""
    entries = []
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        prefix = "" if rel == "." else rel + "/"
        for d in dirs:
            if os.path.islink(os.path.join(top, d)):
                entries.append(prefix + d)
            else:
                entries.append(prefix + d + "/")
        entries += [prefix + f for f in files if not (prefix == "" and f == KEEP)]
    return sorted(entries)


def remove_tree(base):
    """Removes base and everything under it, read-only and immutable files and all."""
    for path in IMMUTABLE:
        if path.startswith(base + "/"):
            subprocess.run([find_tool("chattr"), "-i", path], check=True)
    for top, dirs, files in os.walk(base):
        for name in dirs + files:
            path = os.path.join(top, name)
            if os.path.islink(path):
                continue
            if os.path.isdir(path):
                os.chmod(path, stat.S_IRWXU)
            elif os.path.isfile(path):
                os.chmod(path, stat.S_IRUSR | stat.S_IWUSR)
    shutil.rmtree(base)


def outcome_faults(status, output, left, expected_status, expected_output, expected_left=None):
    """The faults of one run's outcome: its status, its output and the entries
    it left, each against what was expected. An expected output or expected
    entries of None are not checked (output that cannot be read back, a run
    that touches no tree)."""
    faults = []
    if status != expected_status:
        faults.append("status %s, expected %s" % (status, expected_status))
    if expected_output is not None and output != expected_output:
        faults.append("output %r, expected %r" % (
            None if output is None else output[:400], expected_output[:400]))
    if expected_left is not None:
        faults += left_faults(left, expected_left)
    return faults


def left_faults(left, expected):
    """The fault of the sorted entries left, against those expected, if they differ."""
    if left == sorted(expected):
        return []
    return ["left %s, expected %s" % (left[:20], sorted(expected)[:20])]


def run_faults(run, status, output, root=None, left=None):
    """The faults of a finished process run: its status and output (None: not
    checked) and, given root, the entries it left there, against status,
    output and left; anything on standard error is a fault too."""
    faults = outcome_faults(run.returncode, run.stdout, None if root is None else listing(root),
                            status, output, None if root is None else left)
    if run.stderr:
        faults.append("stderr %r" % run.stderr[:400])
    return faults


def case_sandbox(base, case):
    """A sandbox of its own under base for a row of cases.py, standing for a
    drive root: the hidden file, the row's fixture and its many files."""
    root = tempfile.mkdtemp(prefix="case-", dir=base)
    open(os.path.join(root, KEEP), "w").close()
    make_tree(root, case.fixture)
    if case.many:
        many_files(root, *case.many)
    return root


def host_fill(root):
    """The function that fills a row's text in for a sandbox that the
    programs reach as a folder of drive Z:."""
    dos_root = "Z:" + root.replace("/", "\\")
    subst = {"{root}": dos_root, "{zroot}": "z" + dos_root[1:], "{drive}": "Z:"}

    def fill(text):
        for key, value in subst.items():
            text = text.replace(key, value)
        return text
    return fill


def case_faults(run, case, root, before, fill, line_end="\n"):
    """The faults of a run of a row of cases.py in its sandbox root, which
    held the entries before when the run began; each output line ends with
    line_end."""
    output = printed((fill(line) for line in case.output), line_end)
    faults = run_faults(run, case.status, output, root, before if case.left is None else case.left)
    if not os.path.exists(os.path.join(root, KEEP)):
        faults.append("the sandbox's own hidden file is gone")
    return faults


def file_size_limit(size):
    """The function that a child runs before its program: the files it
    writes may grow to size bytes, and a longer write fails there as on a
    full disk."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def no_faults(faults):
    assert not faults, "; ".join(faults)


def system_path():
    """The PATH to look tools up in and to run them with: the caller's, then
    the system folders that an ordinary user's PATH lacks."""
    folders = [f for f in os.environ.get("PATH", os.defpath).split(os.pathsep) if f]
    return os.pathsep.join(folders + [f for f in SYSTEM_FOLDERS if f not in folders])


def find_tool(name):
    """The path of the tool name on system_path(), or None."""
    return shutil.which(name, path=system_path())


def package_installed(package):
    """What dpkg says of package: True or False, or None where dpkg cannot answer."""
    query = find_tool("dpkg-query")
    if query is None:
        return None
    status = subprocess.run([query, "-W", "-f=${db:Status-Abbrev}", package],
                            capture_output=True, text=True)
    return status.returncode == 0 and status.stdout == "ii "


def require_tools(tools, who):
    """Fails the caller, saying why, unless every tool of tools (a tool's
    name and the Debian package that has it) is found: a package is named as
    missing only where dpkg says it is not installed."""
    lacking = {}
    for tool, package in tools.items():
        if find_tool(tool) is None:
            lacking.setdefault(package, []).append(tool)
    if not lacking:
        return
    absent = sorted(p for p in lacking if package_installed(p) is False)
    reasons = []
    if absent:
        reasons.append("the Debian package(s) %s: apt-get install %s"
                       % (", ".join(absent), " ".join(absent)))
    for package in sorted(set(lacking) - set(absent)):
        reasons.append("%s, which %s should hold, but none is on PATH, %s or %s"
                       % (" and ".join(lacking[package]), package, *SYSTEM_FOLDERS))
    pytest.fail("%s cannot run: missing %s" % (who, "; ".join(reasons)), pytrace=False)


@functools.lru_cache(maxsize=None)
def can_unshare():
    """Whether this user may run a command as root in a user namespace of its
    own (unshare -r), which some kernels and containers forbid."""
    unshare = find_tool("unshare")
    return unshare is not None and subprocess.run(
        [unshare, "-r", "true"], capture_output=True).returncode == 0


# Enters a chroot as root does: the root, the directory there, then the
# command, which Python runs in its place.
CHROOT = ("import os, sys; os.chroot(sys.argv[1]); os.chdir(sys.argv[2]); "
          "os.execv(sys.argv[3], sys.argv[3:])")


def chroot_command(root, command, cwd="/"):
    """The command that runs command as root with root as its root directory,
    in cwd there: as root, through Python's chroot; for anyone else, under
    unshare -r where user namespaces allow; otherwise the caller is skipped."""
    if os.geteuid() == 0:
        return [sys.executable, "-c", CHROOT, root, cwd] + command
    if not can_unshare():
        pytest.skip("a chroot needs root, or user namespaces for unshare -r")
    return [find_tool("unshare"), "-r", "--root=" + root, "--wd=" + cwd] + command
