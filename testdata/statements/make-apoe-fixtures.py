#!/usr/bin/env python3
"""Writes the First-Class fixture with pieces entered at two additional entry
offices from first-class-pv34.stats. Run from this folder."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def put(line, column, text):
    """`text` into `line` from the 1-based `column` on."""
    line = line.ljust(column - 1 + len(text))
    return line[:column - 1] + text + line[column - 1 + len(text):]


def apoe_line(number, name, city_state, zip_code, facility, second):
    """An entry office record as the statistics lines keep it."""
    line = put("E ------", 10, "%6d" % number)
    line = put(line, 17, name.ljust(30))
    line = put(line, 48, " 1")
    line = put(line, 51, "N")
    line = put(line, 53, city_state.ljust(30))
    line = put(line, 84, zip_code)
    line = put(line, 95, "N 0.0000 N     0 N     0     0 N     0 N")
    line = put(line, 147, "%10d" % 3)
    line = put(line, 158, "0")
    line = put(line, 160, facility.ljust(30))
    line = put(line, 267, "N")
    name2, street2, city2, zip2 = second
    line = put(line, 269, name2.ljust(30))
    line = put(line, 300, street2.ljust(30))
    line = put(line, 331, city2.ljust(30))
    line = put(line, 362, zip2.ljust(5))
    # The line is as long as the writer makes it: its last flag in column 380.
    return put(line, 373, "      " + " N")


def record(line, entry, container, kind):
    line = put(line, 17, "%6d" % container)
    line = put(line, 33, str(kind))
    line = put(line, 568, "%6d" % 1)
    return put(line, 600, "%5d" % entry)


def first_class_apoe():
    lines = open(os.path.join(HERE, "first-class-pv34.stats")).read().split("\n")
    out = []
    records = 0
    for line in lines:
        if line.startswith("Nothing") and not any(l.startswith("E ") for l in out):
            out.append(apoe_line(5, "Lewes", "Lewes, DE", "19958", "Lewes Annex",
                                 ("Lewes Dock", "4 Pier Rd", "Lewes, DE", "19958")))
            out.append(apoe_line(6, "Milford", "Milford, DE", "19963", "Milford & Sons Plant",
                                 ("", "", "Milford, DE", "19963")))
        if line.startswith("?") and not line.startswith("? 999999"):
            records += 1
            # The first record goes to Milford, the next two on two pallets to Lewes.
            if records == 1:
                line = record(line, 6, 41, 1)
            elif records in (2, 3):
                line = record(line, 5, 40 + records, 5)
        out.append(line)
    with open(os.path.join(HERE, "first-class-apoe-pv34.stats"), "w") as f:
        f.write("\n".join(out))


first_class_apoe()
