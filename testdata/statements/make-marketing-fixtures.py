#!/usr/bin/env python3
"""Writes the Marketing Mail statement fixtures of this folder from the
marketing-letters presort golden: the same mailing with its records set to
the pieces each statement test names. Run from this folder."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
GOLDEN = os.path.join(HERE, "..", "presort", "golden", "marketing-letters", "stats.txt")


def put(line, column, text):
    """`text` into `line` from the 1-based `column` on."""
    line = line.ljust(column - 1 + len(text))
    return line[:column - 1] + text + line[column - 1 + len(text):]


def record(template, bundle, level, pieces, entry, zip="10003", automation=True, container=1):
    line = put(template, 17, "%6d" % container)
    line = put(line, 24, level.ljust(4))
    line = put(line, 40, "%6d" % bundle)
    line = put(line, 47, level.ljust(4))
    line = put(line, 164, "%6d" % pieces)
    line = put(line, 144, zip)
    line = put(line, 150, "C001")
    line = put(line, 198, entry.ljust(5))
    # The labeling takes the automation mark of the second set.
    line = put(line, 254, "Af" if automation else "  ")
    return put(line, 801, "Af" if automation else "  ")


def fixture(name, kind, mailing_date, weight, records):
    lines = open(GOLDEN).read().split("\n")
    head = [l for l in lines[:10]]
    template = lines[10]
    end = [l for l in lines if l.startswith("? 999999")]
    head[2] = put(put(head[2], 7, kind), 87, mailing_date)
    head[1] = put(head[1], 35, "%6.4f" % weight)
    head[3] = put(head[3], 24, "%6.4f" % weight)
    head[4] = put(head[4], 24, "%6.4f" % weight)
    body = [record(template, *r) for r in records]
    with open(os.path.join(HERE, name), "w") as out:
        out.write("\n".join(head + body + end) + "\n")


# Automation letters of 0.2 lb: 500 "HD" pieces entered at the Basic price, 300 at the SCF.
HD_LETTERS = [(1, "HD", 500, "Basic"), (2, "HD", 300, "SCF")]
fixture("marketing-letters-r-pv36.stats", "R", "02/10/2026", 0.2, HD_LETTERS)
fixture("marketing-letters-r-pv37.stats", "R", "07/15/2026", 0.2, HD_LETTERS)
fixture("marketing-letters-n-pv22.stats", "N", "02/10/2017", 0.2, HD_LETTERS)
# Too few pieces for a Marketing Mail list.
fixture("marketing-letters-short.stats", "R", "02/10/2026", 0.2, [(1, "HD", 7, "Basic")])
