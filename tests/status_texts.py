"""The status lines of Zapdir's usage text stand word for word in README.md's status table and
in the manual page's EXIT STATUS section, each document giving every status the usage text
gives and no other. The usage text is what the built program prints for /?.

Usage: pytest status_texts.py [--zapdir=ZAPDIR] [-k NAME]
"""
import os
import re
import subprocess
import unittest

import pytest

from conftest import program_path

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USAGE_STATUS = re.compile(r"^(?:Exit status:)? +(\d): (.+)$")
README_ROW = re.compile(r"^\| (\d) \| (.+) \|$")


def read_lines(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as text:
        return text.read().splitlines()


def usage_statuses():
    usage = subprocess.run([ZAPDIR, "/?"], capture_output=True, text=True, check=True).stdout
    return [match.groups() for match in map(USAGE_STATUS.match, usage.splitlines()) if match]


def readme_statuses():
    lines = read_lines("README.md")
    table = lines.index("| Status | Meaning |")
    rows = []
    for line in lines[table + 2:]:
        if not line.startswith("|"):
            break
        match = README_ROW.match(line)
        rows.append(match.groups() if match else ("?", line))
    return rows


def manual_statuses():
    lines = read_lines("man/zapdir.1.in")
    section = lines[lines.index(".SH EXIT STATUS") + 1:]
    section = section[:next(n for n, line in enumerate(section) if line.startswith(".SH"))]
    return [(section[n + 1][len(".B "):], section[n + 2]) for n, line in enumerate(section)
            if line == ".TP"]


class StatusTexts(unittest.TestCase):
    def setUp(self):
        self.usage = usage_statuses()

    def test_usage_text_gives_six_statuses(self):
        self.assertEqual([status for status, text in self.usage], list("012346"))

    def test_readme_status_table(self):
        self.assertEqual(readme_statuses(), self.usage)

    def test_manual_page_exit_status(self):
        self.assertEqual(manual_statuses(), self.usage)


@pytest.fixture(autouse=True, scope="session")
def programs(pytestconfig):
    """The built programs, which ctest names (tests/conftest.py)."""
    global ZAPDIR
    ZAPDIR = program_path(pytestconfig, "--zapdir")
