"""Runs the shared behaviour table against a native Zapdir.

Each case gets a sandbox of its own that stands for a drive root. A hidden
file there keeps the sandbox itself from being removed, as a DOS root never
is, and is left out of the listing.
Usage: pytest run_native.py [--zapdir=ZAPDIR] [--emulator="COMMAND ARG..."] [-k NAME]
(--emulator: the command that runs a cross-compiled Zapdir, such as
qemu-aarch64 -L /usr/aarch64-linux-gnu)
"""
import os
import shutil
import stat
import subprocess
import tempfile

import pytest

from cases import CASES, case_params, split_entry
from conftest import emulator, program_path

KEEP = ".keep"


# The files made immutable, which even root must make mutable to remove.
IMMUTABLE = []


def refuse_deletion(path):
    """Makes the system refuse to delete the file at path: as root the file is
    made immutable, otherwise its directory is made read-only."""
    if os.geteuid() == 0:
        subprocess.run(["chattr", "+i", path], check=True)
        IMMUTABLE.append(path)
    else:
        os.chmod(os.path.dirname(path), 0o555)


def make_fixture(root, case):
    for entry in case.fixture:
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
    if case.many:
        directory, count = case.many
        for i in range(count):
            open(os.path.join(root, directory, "F%06d.TXT" % i), "w").close()


def listing(root):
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


def make_sandbox(base, name, case):
    """A sandbox of its own for case, standing for a drive root, with the case's fixture."""
    root = tempfile.mkdtemp(prefix=name, dir=base)
    open(os.path.join(root, KEEP), "w").close()
    make_fixture(root, case)
    return root


def run_case(zapdir, root, case):
    before = listing(root)
    dos_root = "Z:" + root.replace("/", "\\")
    subst = {"{root}": dos_root, "{zroot}": "z" + dos_root[1:], "{drive}": "Z:"}

    def fill(text):
        for key, value in subst.items():
            text = text.replace(key, value)
        return text

    run = subprocess.run(zapdir + [fill(a) for a in case.args],
                         cwd=os.path.join(root, case.cwd), capture_output=True, timeout=120)
    expected_out = "".join(fill(line) + "\n" for line in case.output).encode()
    faults = []
    if run.returncode != case.status:
        faults.append("status %d, expected %d" % (run.returncode, case.status))
    if run.stdout != expected_out:
        faults.append("output %r, expected %r" % (run.stdout[:400], expected_out[:400]))
    if run.stderr:
        faults.append("stderr %r" % run.stderr[:400])
    return faults + tree_faults(root, case, before)


def tree_faults(root, case, before):
    """What the run left in its sandbox, against what the case expects."""
    expected_left = before if case.left is None else sorted(case.left)
    left = listing(root)
    faults = []
    if left != expected_left:
        faults.append("left %s, expected %s" % (left[:20], expected_left[:20]))
    if not os.path.exists(os.path.join(root, KEEP)):
        faults.append("the sandbox's own hidden file is gone")
    return faults


def remove_sandbox(base):
    """Removes the sandboxes, read-only and immutable files and all."""
    for path in IMMUTABLE:
        if path.startswith(base + "/"):
            subprocess.run(["chattr", "-i", path], check=True)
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


@pytest.fixture(scope="session")
def sandboxes():
    """The folder that holds every case's sandbox, removed at the end, read-only
    and immutable files and all."""
    base = tempfile.mkdtemp(prefix="zapdir-native-")
    yield base
    remove_sandbox(base)


@pytest.fixture(scope="session")
def zapdir(pytestconfig):
    return emulator(pytestconfig) + [program_path(pytestconfig, "--zapdir")]


@pytest.mark.parametrize("case", case_params(CASES, ("native", "host")))
def test_case(zapdir, sandboxes, case):
    faults = run_case(zapdir, make_sandbox(sandboxes, "case-", case), case)
    assert not faults, "; ".join(faults)
