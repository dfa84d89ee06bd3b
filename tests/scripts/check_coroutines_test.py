#!/usr/bin/env python3
"""The coroutine-shape check reports exactly the lines marked "wrong" in its fixture, nothing in
the fixture of right shapes, and fails the run only when it reports something."""

import pathlib
import subprocess
import sys

here = pathlib.Path(__file__).resolve().parent
check = here.parents[1] / "scripts" / "check_coroutines.py"
fixtures = here / "check_coroutines"


def run(fixture):
    done = subprocess.run([sys.executable, str(check), str(fixtures / fixture)], capture_output=True, text=True)
    lines = {int(row.split(":")[1]) for row in done.stdout.splitlines()}
    return done.returncode, lines


wrong = fixtures / "wrong_shapes.cpp"
marked = {number for number, line in enumerate(wrong.read_text().splitlines(), 1) if "// wrong" in line}
status, reported = run("wrong_shapes.cpp")
failures = []
if reported != marked:
    failures.append(f"wrong shapes: missed lines {sorted(marked - reported)}, "
                    f"reported unmarked lines {sorted(reported - marked)}")
if status == 0:
    failures.append("wrong shapes: the check passed")
status, reported = run("right_shapes.cpp")
if reported or status != 0:
    failures.append(f"right shapes: reported lines {sorted(reported)} (status {status})")
for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
