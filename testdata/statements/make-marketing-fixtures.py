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


FLATS_GOLDEN = os.path.join(HERE, "..", "presort", "golden", "marketing-flats", "stats.txt")


def flats_record(template, container, kind, level, bundle, pieces, entry, full_service):
    """A record of barcoded flats in container `container` of kind `kind`
    (5 pallet) at sort level `level`."""
    line = put(template, 17, "%6d" % container)
    line = put(line, 24, level.ljust(4))
    line = put(line, 33, str(kind))
    line = put(line, 40, "%6d" % bundle)
    line = put(line, 47, "5D  ")
    line = put(line, 144, "10003")
    line = put(line, 150, "    ")
    line = put(line, 164, "%6d" % pieces)
    line = put(line, 198, entry.ljust(5))
    line = put(line, 254, "Af")
    line = put(line, 801, "Af")
    line = put(line, 568, "%6d" % 1)  # the container counts
    return put(line, 818, "T" if full_service else " ")


def flats_fixture(name, kind, mailing_date, weight, records):
    lines = open(FLATS_GOLDEN).read().split("\n")
    head = lines[:10]
    template = lines[10]
    end = [l for l in lines if l.startswith("? 999999")]
    head[2] = put(put(head[2], 7, kind), 87, mailing_date)
    # The pieces meet the deflection standards, and Full-Service is asked for.
    head[1] = put(put(put(head[1], 35, "%6.4f" % weight), 351, "Y"), 432, "Y")
    head[3] = put(put(head[3], 24, "%6.4f" % weight), 85, "T")
    head[4] = put(put(head[4], 24, "%6.4f" % weight), 85, "T")
    body = [flats_record(template, *r) for r in records]
    with open(os.path.join(HERE, name), "w") as out:
        out.write("\n".join(head + body + end) + "\n")


# Automation flats of 0.2 lb on 5-digit bundles, BMC entry, all Full-Service:
# 1,034 on a 5-digit pallet and 200 on an SCF pallet.
flats_fixture("marketing-flats-r-pv36.stats", "R", "02/10/2026", 0.2,
              [(1, 5, "5DS ", 1, 1034, "BMC", True), (2, 5, "SCF ", 2, 200, "BMC", True)])
