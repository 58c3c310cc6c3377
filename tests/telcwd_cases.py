"""Telcwd's behaviour, shared by the native and the DOS runs.

cwd: the current directory, '/' separated, relative to the drive root, which
the fixture provides as a directory. line: the exact line printed, where
"{root}" stands for the drive root without a trailing separator ("A:" on a
DOS disk, "Z:\\tmp\\..." on the host). Every case ends with status 0.
only: None for every build, "native", "dos" or "windows" for one of them,
"host" for the two with long names (native and windows).
"""
from dataclasses import dataclass


@dataclass
class TelcwdCase:
    name: str
    cwd: str
    args: list
    line: str
    only: str = None


LONG = "/".join(["DIRECTRY"] * 6 + ["ABCDE.FGH"])  # the longest DOS reports

TELCWD_CASES = [
    TelcwdCase("subdirectory", "D1", [], "Telcwd: {root}\\D1"),
    TelcwdCase("nested subdirectory", "D1/D2", [], "Telcwd: {root}\\D1\\D2"),
    TelcwdCase("arguments are ignored", "D1", ["X", "/?", ""], "Telcwd: {root}\\D1"),
    TelcwdCase("63 characters", LONG, [], "Telcwd: {root}\\" + LONG.replace("/", "\\")),
    TelcwdCase("far longer than 63 characters", "/".join(["LONGDIRECTORYNAME"] * 12), [],
               "Telcwd: {root}\\" + "\\".join(["LONGDIRECTORYNAME"] * 12), only="host"),
    TelcwdCase("blank in a name", "A B", [], "Telcwd: {root}\\A B", only="host"),
    # Wine refuses to enter a directory whose name holds a byte from 1 to 31
    # (error 123), but not one holding 127.
    TelcwdCase("a control character is shown as ?", "E\x7fF", [], "Telcwd: {root}\\E?F",
               only="windows"),
    TelcwdCase("names beyond ASCII", "R\u00e9/\U0001f600", [], "Telcwd: {root}\\R\u00e9\\\U0001f600",
               only="host"),
]

# What a file that may grow to 8 bytes keeps of the line: a longer write
# fails there as on a full disk.
CUT_LINE = b"Telcwd: "
