"""The status lines of Zapdir's usage text stand word for word in README.md's status table and
in the manual page's EXIT STATUS section, each document giving every status the usage text
gives and no other. The usage text is what the built program prints for /?.

Usage: pytest status_texts.py [--zapdir=ZAPDIR] [-k NAME]
"""
import os
import re
import subprocess

import pytest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
USAGE_STATUS = re.compile(r"^(?:Exit status:)? +(\d): (.+)$")
README_ROW = re.compile(r"^\| (\d) \| (.+) \|$")


def read_lines(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as text:
        return text.read().splitlines()


@pytest.fixture(scope="module")
def usage_statuses(zapdir):
    usage = subprocess.run([zapdir, "/?"], capture_output=True, text=True, check=True).stdout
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


def test_usage_text_gives_six_statuses(usage_statuses):
    assert [status for status, text in usage_statuses] == list("012346")


@pytest.mark.parametrize("document_statuses", [
    pytest.param(readme_statuses, id="README.md status table"),
    pytest.param(manual_statuses, id="zapdir.1 EXIT STATUS")])
def test_document_gives_the_usage_statuses(usage_statuses, document_statuses):
    assert document_statuses() == usage_statuses
