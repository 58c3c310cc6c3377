"""Runs the shared behaviour table against a native Zapdir.

Each case gets a sandbox of its own that stands for a drive root. A hidden
file there keeps the sandbox itself from being removed, as a DOS root never
is, and is left out of the listing.
Usage: run_native.py [--emulator="COMMAND ARG..."] ZAPDIR
(--emulator: the command that runs a cross-compiled Zapdir, such as
qemu-aarch64 -L /usr/aarch64-linux-gnu)
"""
import os
import shlex
import shutil
import stat
import subprocess
import sys
import tempfile

from cases import CASES, split_entry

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


def run_case(zapdir, base, index, case):
    root = os.path.join(base, "case%03d" % index)
    os.makedirs(root)
    open(os.path.join(root, KEEP), "w").close()
    make_fixture(root, case)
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


def program_command(arguments):
    """The command that runs the program named last in arguments, after the
    emulator of an --emulator= option before it."""
    emulator = []
    if arguments[0].startswith("--emulator="):
        emulator = shlex.split(arguments.pop(0)[len("--emulator="):])
    return emulator + [os.path.abspath(arguments[0])]


def main():
    zapdir = program_command(sys.argv[1:])
    base = tempfile.mkdtemp(prefix="zapdir-native-")
    passed = failed = 0
    try:
        for index, case in enumerate(CASES):
            if case.only not in (None, "native", "host"):
                continue
            faults = run_case(zapdir, base, index, case)
            if faults:
                failed += 1
                print("FAIL %s: %s" % (case.name, "; ".join(faults)))
            else:
                passed += 1
    finally:
        remove_sandbox(base)
    print("%d passed, %d failed" % (passed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
