"""Runs the shared behaviour table against a native Zapdir.

Each case gets a sandbox of its own that stands for a drive root. A hidden
file there keeps the sandbox itself from being removed, as a DOS root never
is, and is left out of the listing.
Usage: pytest run_native.py [--zapdir=ZAPDIR] [--emulator="COMMAND ARG..."] [-k NAME]
(--emulator: the command that runs a cross-compiled Zapdir, such as
qemu-aarch64 -L /usr/aarch64-linux-gnu)
"""
import os
import subprocess

import pytest

from cases import CASES, case_params
from harness import case_faults, case_sandbox, host_fill, listing, no_faults


def run_case(zapdir_command, root, case):
    before = listing(root)
    fill = host_fill(root)
    run = subprocess.run(zapdir_command + [fill(a) for a in case.args],
                         cwd=os.path.join(root, case.cwd), capture_output=True, timeout=120)
    return case_faults(run, case, root, before, fill)


@pytest.mark.parametrize("case", case_params(CASES, ("native", "host")))
def test_case(zapdir_command, scratch, case):
    no_faults(run_case(zapdir_command, case_sandbox(scratch, case), case))
