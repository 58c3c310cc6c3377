"""The programs' texts, as they print them, for every test that reads them.

A message changed in the code is changed here once; each runner builds its
expectations from these.
"""

USAGE = [
    "Usage:  Zapdir path",
    "               Remove all files in the indicated directory,",
    "               and remove all directories on the path.",
    "",
    "    Note:      Any filename specified in 'path' is ignored:",
    "               removes ALL files in the given directory.",
    "",
    "Exit status:   0: no file or directory specified.",
    "               1: files deleted but no directory specified.",
    "               2: files deleted but no directories removed.",
    "               3: files and at least one directory removed.",
    "               4: failed to delete all files in directory.",
    "               6: error in supplied path.",
    "",
    "Switches (/?) and options (-h, --version) touch no file; dir -x is ./-x/",
]
VERSION = "Zapdir 1.0.0"

PATH_TOO_LONG = "Zapdir: supplied path '%s' is too long"
PATH_NOT_VALID = "Zapdir: supplied path '%s' is not valid"
PATH_NAMES_DIRECTORY = "Zapdir: supplied path '%s' names a directory; end it with a separator"
PATH_NOT_CHECKED = "Zapdir: supplied path '%s' could not be checked"
PATH_FOLLOWED = ("Zapdir: supplied path '%s' is followed by other arguments; "
                 "quote a path that holds blanks")
FILE_NOT_DELETED = "Failed to delete file '%s'"
DIRECTORY_NOT_REMOVED = "Failed to remove directory '%s'"

TELCWD_LINE = "Telcwd: %s"
DIRECTORY_UNKNOWN = "Telcwd: the current directory cannot be read"


def one_line(text):
    """The function that gives the output of the message text about one
    path: its one line, the path in its place."""
    def output(path):
        return [text % path]
    return output


# Each message about a path, as the tables name it.
too_long = one_line(PATH_TOO_LONG)
not_valid = one_line(PATH_NOT_VALID)
names_directory = one_line(PATH_NAMES_DIRECTORY)
not_checked = one_line(PATH_NOT_CHECKED)
followed = one_line(PATH_FOLLOWED)
not_deleted = one_line(FILE_NOT_DELETED)
not_removed = one_line(DIRECTORY_NOT_REMOVED)
