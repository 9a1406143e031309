#!/usr/bin/env python3
"""Writes ctest's cost data from the output of a whole ctest run:
    scripts/test-times.py CTEST_OUTPUT > cmake/test-times.txt
One line per passed test: its name, one run, its seconds. Take the output of
a two-core run (taskset -c 0,1 make test JOBS=2), the slowest case CI meets."""
import re
import sys

PASSED = re.compile(r"Test +#\d+: (\S+)(?:  # GetParam\(\).*?)? \.+\s+Passed\s+([0-9.]+) sec")

times = {}
with open(sys.argv[1], errors="replace") as output:
    for line in output:
        found = PASSED.search(line)
        if found:
            times[found.group(1)] = float(found.group(2))
for name in sorted(times):
    print(f"{name} 1 {times[name]:.2f}")
