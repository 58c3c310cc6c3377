"""Runs Telcwd's table against a native Telcwd, then the host's own cases:
the root, a removed current directory and a full standard output.
Usage: run_telcwd_native.py TELCWD
"""
import os
import shutil
import subprocess
import sys
import tempfile

from telcwd_cases import TELCWD_CASES


def check(name, run, status, output, faults):
    if run.returncode != status or run.stdout != output or run.stderr:
        faults.append("%s: status %d, output %r, stderr %r; expected %d, %r"
                      % (name, run.returncode, run.stdout, run.stderr[:200], status, output))


def main():
    telcwd = os.path.abspath(sys.argv[1])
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
            run = subprocess.run([telcwd] + case.args, cwd=directory, capture_output=True)
            check(case.name, run, 0, (case.line.replace("{root}", dos_root) + "\n").encode(),
                  faults)
            cases += 1

        run = subprocess.run([telcwd], cwd="/", capture_output=True)
        check("host root", run, 0, b"Telcwd: Z:\\\n", faults)

        # A directory removed while in use has no name to print.
        gone = os.path.join(base, "GONE")
        os.mkdir(gone)
        run = subprocess.run(["sh", "-c", 'cd "$1" && rmdir "$1" && exec "$2"', "sh", gone, telcwd],
                             capture_output=True)
        check("removed current directory", run, 1,
              b"Telcwd: the current directory cannot be read\n", faults)

        # A line that was not written is never reported as success.
        with open("/dev/full", "wb") as full:
            run = subprocess.run([telcwd], cwd=base, stdout=full, stderr=subprocess.PIPE)
        run.stdout = b""
        check("full standard output", run, 2, b"", faults)
        cases += 3
    finally:
        shutil.rmtree(base)
    for fault in faults:
        print("FAIL " + fault)
    print("%d passed, %d failed" % (cases - len(faults), len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
