"""Runs SHOWARGS.EXE under the DOS emulator on every tail of the command-tail
table that a batch file can carry, and checks the arguments it prints.

SHOWARGS.EXE is linked with the programs' own start-up code and splitter and
prints each argument between brackets, so the run sees the whole argument
vector that main gets from DOS, with the tail as the emulator's shell hands
it over: two blanks where the redirection stood, then the text.
Usage: run_command_line_dos.py SHOWARGS.EXE SHOWARGS.map
"""
import sys

from command_tails import TAILS, carried_by_shell
from run_dos import Run, Session, fail_setup, run_all


def build_session(base, exe):
    session = Session(base, exe, "SHOWARGS.EXE")
    for row in TAILS:
        if carried_by_shell(row.tail):
            session.add(Run(row.name, row.tail, 0, ["[%s]" % a for a in row.arguments]), None, "")
    return session.finish()


def main():
    if len(sys.argv) != 3:
        fail_setup("usage: run_command_line_dos.py SHOWARGS.EXE SHOWARGS.map")
    return run_all(sys.argv[1], sys.argv[2], build_session)


if __name__ == "__main__":
    sys.exit(main())
