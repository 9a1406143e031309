#!/usr/bin/env python3
"""Writes the Periodicals statement fixture of July 2026 from the January
2026 one, and the synthetic PS 3541 rate file of forms/. Run from this folder."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(line, column, text):
    """`text` into `line` from the 1-based `column` on."""
    line = line.ljust(column - 1 + len(text))
    return line[:column - 1] + text + line[column - 1 + len(text):]


def periodicals_pv37():
    lines = open(os.path.join(HERE, "periodicals-pv36.stats")).read().split("\n")
    out = []
    first_bs = True
    for line in lines:
        if line.startswith("@ Version:"):
            line = "@ Version: VXE 1.4.B.S.2026.07.12  Display Version: VXE 1.4.B.S.2026.07.12"
        elif line.startswith("8 "):
            line = put(put(line, 25, "07/20/2026"), 85, "07/20/2026")
        elif line.startswith("?") and line[143:148] == "22801" and line[23:27] == "MADC" and first_bs:
            # The mixed ADC pieces of the A4 line: 120 copies.
            first_bs = False
            line = put(put(line, 164, "%6d" % 120), 178, "%6d" % 120)
        out.append(line)
    with open(os.path.join(HERE, "periodicals-pv37.stats"), "w") as f:
        f.write("\n".join(out))


def rate_file():
    """Line XN holds 0.LLNN and 1.LLNN, LL the part (A 01, B 02, C 03, F 06, P 16)."""
    parts = [("A", 25, 1), ("B", 20, 2), ("C", 70, 3), ("F", 70, 6), ("P", 2, 16)]
    rows = ["Synthetic PS 3541 rates for tests: line XN is 0.LLNN and 1.LLNN, LL the part (A 01, B 02, C 03, F 06, P 16)"]
    for letter, count, code in parts:
        for n in range(1, count + 1):
            rows.append("%s %3d    0.%02d%02d    1.%02d%02d" % (letter, n, code, n % 100, code, n % 100))
    with open(os.path.join(HERE, "forms", "ps-3541-0712026-B.txt"), "w", newline="") as f:
        f.write("\r\n".join(rows) + "\r\n")


periodicals_pv37()
rate_file()
