"""Runs SHOWARGS.EXE under the DOS emulator on every tail of the command-tail
table that a batch file can carry, and checks the arguments it prints.

SHOWARGS.EXE is linked with the programs' own start-up code and splitter and
prints each argument between brackets, so the run sees the whole argument
vector that main gets from DOS, with the tail as the emulator's shell hands
it over: two blanks where the redirection stood, then the text.
Each tail is a test of its own; the session holds those that pytest selected.
Usage: pytest run_command_line_dos.py [--dos-exe=SHOWARGS.EXE --dos-map=SHOWARGS.map] [-k NAME]
"""
import pytest

from command_tails import TAILS, carried_by_shell
from emulator import Row, Run, check_header, row_params
from harness import no_faults

# The program that the fixtures of tests/conftest.py give this suite.
DOS_PROGRAM = "SHOWARGS"


def tail_row(row):
    run = Run(row.name, row.tail, 0, ["[%s]" % a for a in row.arguments])
    return Row(row.name, lambda session: session.add(run, None, ""))


def test_mz_header(dos_program):
    check_header(*dos_program)


@pytest.mark.parametrize("row", row_params(tail_row(row) for row in TAILS
                                           if carried_by_shell(row.tail)))
def test_run(row_faults, row):
    no_faults(row_faults[row.name])
