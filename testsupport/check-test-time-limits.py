"""Every test CTest knows has a time limit, and none a longer one than the
build's limit for all: a test registered past vx_tests/vx_test (a bare
add_test, a property set later) would otherwise run for ever on a hang.

Usage: check-test-time-limits.py CTEST BUILD_FOLDER LIMIT_SECONDS
"""
import json
import subprocess
import sys


def main():
    ctest, build, limit = sys.argv[1], sys.argv[2], float(sys.argv[3])
    listing = subprocess.run([ctest, "--test-dir", build, "--show-only=json-v1"],
                             capture_output=True, text=True, check=True)
    tests = json.loads(listing.stdout)["tests"]
    faults = []
    for test in tests:
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        timeout = properties.get("TIMEOUT")
        if timeout is None:
            faults.append(f"{test['name']}: no time limit (register it with vx_tests or vx_test)")
        elif timeout <= 0 or timeout > limit:
            faults.append(f"{test['name']}: time limit {timeout:g} s, not within 0 to {limit:g} s")
    print(f"{len(tests)} tests, {len(tests) - len(faults)} with a time limit of at most {limit:g} s")
    for fault in faults:
        print(fault)
    return 1 if faults or not tests else 0


if __name__ == "__main__":
    sys.exit(main())
