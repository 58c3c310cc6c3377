"""Command tails and the arguments that the DOS start-up code splits them into.

One table for both runs of the splitter: the host unit test
(command_line_test.cpp, through a header that this file writes at build
time: command_tails.py OUTPUT) and the emulator run of SHOWARGS.EXE, which is
linked with the same start-up code and prints each argument it gets
(run_command_line_dos.py). The emulator runs every tail that a batch file can
hand a program as it stands (see carried_by_shell); the others are for the
host alone.
"""
import sys
from dataclasses import dataclass


@dataclass
class Tail:
    name: str
    tail: str
    arguments: list


# A batch line keeps at most 126 characters of a tail, two of them the blanks
# left where "> FILE" stood.
SHELL_TAIL_MAX = 124


def carried_by_shell(tail):
    """Whether a batch file hands tail to the program unchanged: the emulator's
    shell drops blanks at the end of a line and takes >, < and | as
    redirections."""
    return (len(tail) <= SHELL_TAIL_MAX and tail == tail.rstrip(" \t")
            and not any(c in tail for c in "<>|%"))


TAILS = [
    Tail("empty", "", []),
    Tail("blanks and tabs alone", " \t  ", []),
    Tail("one argument", "A", ["A"]),
    Tail("blanks and tabs separate, before, between and after", "  A\tB  C ", ["A", "B", "C"]),
    Tail("a tab first and between", "\tNODIR\\F\tOTHER\\G", ["NODIR\\F", "OTHER\\G"]),
    Tail("empty quotes are an empty argument", '""', [""]),
    Tail("two empty arguments", '"" ""', ["", ""]),
    Tail("an empty argument last", 'A ""', ["A", ""]),
    Tail("two pairs of quotes are one empty argument", '""""', [""]),
    Tail("quotes group blanks", '"NO DIR\\F"', ["NO DIR\\F"]),
    Tail("quotes inside an argument", 'NO" "DIR\\F', ["NO DIR\\F"]),
    Tail("an unclosed quote runs to the end, tabs and all", '"A\tB C', ["A\tB C"]),
    Tail("empty quotes inside an argument vanish", 'NO""DIR\\F', ["NODIR\\F"]),
    Tail("a backslash alone is literal", "\\", ["\\"]),
    Tail("backslashes not before a quote are literal", "A\\\\B\\", ["A\\\\B\\"]),
    Tail("a backslash before a quote keeps the quote", '\\"', ['"']),
    Tail("a backslash before a quote inside an argument", 'NO\\"DIR\\F', ['NO"DIR\\F']),
    Tail("two backslashes before a quote give one, and the quote groups", '\\\\"A B"',
         ["\\A B"]),
    Tail("three give one and a kept quote", '\\\\\\"A B', ['\\"A', "B"]),
    Tail("four give two, and the quote groups", 'A\\\\\\\\"B"', ["A\\\\B"]),
    Tail("a kept quote inside quotes", '"A\\" B"', ['A" B']),
    Tail("a path quoted with its closing separator keeps the quote", '"D:\\B1\\OBJ\\"',
         ['D:\\B1\\OBJ"']),
    Tail("a doubled closing separator is one separator", '"D:\\B2\\OBJ\\\\" B',
         ["D:\\B2\\OBJ\\", "B"]),
    Tail("wildcards are not expanded", "*.* ?", ["*.*", "?"]),
    Tail("a quoted argument after a plain one", 'D1\\ "NO DIR\\F"', ["D1\\", "NO DIR\\F"]),
    Tail("the most one-letter arguments a batch line carries", " A" * 62, ["A"] * 62),
    Tail("the longest argument a batch line carries", "X" * SHELL_TAIL_MAX,
         ["X" * SHELL_TAIL_MAX]),
    # The splitter's own bounds: the longest tail fills the text and the vector
    # exactly, and a length byte beyond it is not believed.
    Tail("the fullest tail, one-letter arguments", "A " * 63 + "A", ["A"] * 64),
    Tail("nothing past the longest tail is read", "A" * 127 + " B", ["A" * 127]),
]


def c_literal(text):
    """text as a C++ string literal, every byte outside printable ASCII in octal."""
    out = []
    for c in text:
        if c in '\\"':
            out.append("\\" + c)
        elif " " <= c <= "~":
            out.append(c)
        else:
            out.append("\\%03o" % ord(c))
    return '"' + "".join(out) + '"'


def write_header(path):
    with open(path, "w") as f:
        f.write("// Written by tests/dos/command_tails.py from its table.\n")
        for row in TAILS:
            f.write("{%s, %s, {%s}},\n" % (c_literal(row.name), c_literal(row.tail),
                                           ", ".join(c_literal(a) for a in row.arguments)))


if __name__ == "__main__":
    write_header(sys.argv[1])
