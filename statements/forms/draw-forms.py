#!/usr/bin/env python3
"""Draws the facsimile form families of the postage statements: for each
family a folder with one SVG per page (the form's parts, line numbers and
column headings) and layout.xml placing every datum of the statement
document on its line and column, with the formula fields of the postage.

    draw-forms.py <forms-folder>

writes <forms-folder>/USPS_3541, USPS_3541_jul2026, USPS_3600, USPS_8125, USPS_3526a, and USPS_3602r, USPS_3602n (the
editions up to January 2026) with USPS_3602r_jul2026, USPS_3602n_jul2026. The build packs
each folder once per edition; the editions of a family share one drawing."""
import os
import sys
from xml.sax.saxutils import escape, quoteattr

PAGE_W, PAGE_H = 8.5, 11.0
DPI = 72  # SVG user units per inch


class Form:
    def __init__(self, title):
        self.title = title
        self.pages = []
        self.fields = []

    def page(self, heading):
        self.pages.append([])
        n = len(self.pages)
        self.text(0.5, 0.45, self.title, 11, bold=True)
        self.text(0.5, 0.65, heading, 8.5)
        self.text(7.2, 0.45, "Page %d" % n, 8)
        self.line(0.5, 0.72, 8.0, 0.72, 1.2)
        return n

    def text(self, x, y, s, size=7, bold=False, anchor="start"):
        weight = ' font-weight="bold"' if bold else ''
        self.pages[-1].append('<text x="%.1f" y="%.1f" font-family="Helvetica" font-size="%.1f"%s text-anchor="%s">%s</text>'
                              % (x * DPI, y * DPI, size, weight, anchor, escape(s)))

    def line(self, x1, y1, x2, y2, width=0.5):
        self.pages[-1].append('<line x1="%.1f" y1="%.1f" x2="%.1f" y2="%.1f" stroke="black" stroke-width="%.1f"/>'
                              % (x1 * DPI, y1 * DPI, x2 * DPI, y2 * DPI, width))

    def box(self, x, y, w, h, shade=False):
        fill = "#eeeeee" if shade else "none"
        self.pages[-1].append('<rect x="%.1f" y="%.1f" width="%.1f" height="%.1f" fill="%s" stroke="black" stroke-width="0.4"/>'
                              % (x * DPI, y * DPI, w * DPI, h * DPI, fill))

    def field(self, name, top, left, width, height=0.15, value=None, hidden=False, ret=None, drawn=True):
        page = len(self.pages)
        if drawn and not hidden:
            self.box(left - 0.03, top - 0.01, width + 0.06, height + 0.02)
        self.fields.append((name, page, top, top + height, left, left + width, value, hidden, ret))

    def keep_last_of_each_name(self):
        """A summary box drawn first and given its formula later keeps the formula."""
        last = {fld[0]: i for i, fld in enumerate(self.fields)}
        self.fields = [fld for i, fld in enumerate(self.fields) if last[fld[0]] == i]

    def checks(self, top, left, step, items):
        """A row of check boxes, each followed by its caption."""
        for i, (name, caption) in enumerate(items):
            self.field(name, top, left + i * step, 0.12, 0.13)
            self.text(left + 0.18 + i * step, top + 0.11, caption, 5.5)

    def labelled(self, label, name, top, left, width, height=0.15):
        self.text(left, top - 0.03, label, 6)
        self.field(name, top, left, width, height)

    def write(self, folder):
        os.makedirs(folder, exist_ok=True)
        for old in os.listdir(folder):
            if old.endswith(".svg"):
                os.remove(os.path.join(folder, old))
        for n, elements in enumerate(self.pages, 1):
            with open(os.path.join(folder, "page%d.svg" % n), "w") as out:
                out.write('<svg xmlns="http://www.w3.org/2000/svg" width="8.5in" height="11in" viewBox="0 0 %d %d">\n'
                          % (PAGE_W * DPI, PAGE_H * DPI))
                out.write('<rect width="100%" height="100%" fill="white"/>\n')
                out.write("\n".join(elements) + "\n</svg>\n")
        with open(os.path.join(folder, "layout.xml"), "w") as out:
            out.write('<layout printEmpty="no">\n')
            for name, page, top, bottom, left, right, value, hidden, ret in self.fields:
                attrs = 'name=%s page="%d" top="%.3f" bottom="%.3f" left="%.3f" right="%.3f"' % (
                    quoteattr(name), page, top, bottom, left, right)
                if value is not None:
                    attrs += " value=%s" % quoteattr(value)
                if hidden:
                    attrs += ' hidden="yes"'
                if ret:
                    attrs += " return=%s" % quoteattr(ret)
                out.write("<field %s/>\n" % attrs)
            out.write("</layout>\n")


# Columns of the postage lines.
COL_LINE, COL_DESC, COL_Q1, COL_Q2, COL_PRICE, COL_POSTAGE = 0.5, 0.9, 4.0, 4.9, 5.8, 6.7
ROW = 0.16


def line_heading(f, y, part, q1, q2):
    f.box(0.5, y, 7.5, 0.2, shade=True)
    f.text(COL_LINE + 0.05, y + 0.14, part, 7.5, bold=True)
    f.text(COL_Q1 + 0.4, y + 0.14, q1, 6.5, anchor="middle")
    f.text(COL_Q2 + 0.4, y + 0.14, q2, 6.5, anchor="middle")
    f.text(COL_PRICE + 0.4, y + 0.14, "Price", 6.5, anchor="middle")
    f.text(COL_POSTAGE + 0.6, y + 0.14, "Postage", 6.5, anchor="middle")
    return y + 0.3


def postage_line(f, y, label, desc, price, quantity, q1=None, q2=None, postage_name=None):
    """One numbered line: up to two quantity fields, the printed price and
    the line's postage (quantity x price, four decimals)."""
    f.text(COL_LINE + 0.02, y + 0.11, label, 6.5, bold=True)
    f.text(COL_DESC, y + 0.11, desc, 6)
    if q1:
        f.field(q1, y, COL_Q1, 0.8, 0.13)
    if q2:
        f.field(q2, y, COL_Q2, 0.8, 0.13)
    if price:
        f.field(price, y, COL_PRICE, 0.8, 0.13)
    if price and quantity and postage_name:
        f.field(postage_name, y, COL_POSTAGE, 1.2, 0.13, value="=@ROUND((%s)*%s,4)" % (quantity, price))
    return y + ROW


def heading_3541(f):
    # Page 1: the publication, the mailer, the mailing and its containers.
    f.page("Publication, mailing and certification")
    f.labelled("List", "P1listnum", 0.95, 0.5, 1.0)
    f.labelled("CAPS account", "p1capsid", 0.95, 1.7, 2.0)
    f.labelled("Publisher customer no.", "p1pubcustno", 0.95, 3.9, 2.0)
    f.labelled("Statement seq. no.", "p1stseqno", 0.95, 6.1, 1.8)
    f.labelled("1. Publication title and owner or agent", "p1pubtitlownrl1", 1.35, 0.5, 3.6, 0.45)
    f.labelled("2. Mailing agent (name, address, telephone)", "p1mlagntl1", 1.35, 4.3, 3.6, 0.6)
    f.labelled("Imprint permit no.", "p1imprintpermitno", 2.15, 0.5, 1.7)
    f.labelled("Mailing agent customer no.", "p1mlagntcustno", 2.15, 2.4, 1.7)
    f.labelled("3. Post office of entry (city, state, ZIP + 4)", "p1poecsz", 2.15, 4.3, 3.6, 0.32)
    f.text(0.5, 2.75, "4. Price category", 6)
    f.checks(2.82, 0.5, 1.0, [("p1ratcatr", "Regular"), ("p1ratcats", "Science of Agriculture"),
                              ("p1ratcatn", "Nonprofit"), ("p1ratcatc", "Classroom")])
    f.text(4.3, 2.75, "5. Combined mailing", 6)
    f.checks(2.82, 4.3, 0.6, [("p1combiney", "Yes"), ("p1combinen", "No")])
    f.text(5.9, 2.75, "6. Copies verified", 6)
    f.checks(2.82, 5.9, 0.6, [("p1cpsy", "Yes"), ("p1cpsn", "No")])
    f.labelled("7. Publication no.", "p1pubno", 3.25, 0.5, 1.6)
    f.labelled("8. Edition code", "p1editioncode", 3.25, 2.3, 1.4)
    f.labelled("9. Mailing date", "p1mailingdate", 3.25, 3.9, 1.2)
    f.labelled("10. Issue date", "p1issuedate", 3.25, 5.3, 1.2)
    f.labelled("11. Issue frequency", "p1issuefreq", 3.25, 6.7, 1.2)
    f.text(0.5, 3.7, "12. Processing category", 6)
    f.checks(3.77, 0.5, 1.3, [("p1prcscataf", "Automation flats"), ("p1prcscatf", "Flats"),
                              ("p1prcscatl", "Letters"), ("p1prcscatip", "Irregular parcels")])
    f.text(0.5, 4.15, "13. Containers", 6)
    f.labelled("Sacks", "p1cntnrysks", 4.3, 0.5, 0.8)
    f.labelled("Trays", "p1cntnrytys", 4.3, 1.5, 0.8)
    f.labelled("Pallets", "p1cntnrypts", 4.3, 2.5, 0.8)
    f.labelled("Containers", "p1cntnrcnt", 4.3, 3.5, 0.8)
    f.labelled("14. Weight of one copy (lbs)", "hocwght", 4.75, 0.5, 1.2)
    f.labelled("15. Ride-along weight (lbs)", "hrawwght", 4.75, 2.0, 1.2)
    f.labelled("16. Advertising %", "haprcnt", 4.75, 3.5, 1.0)
    f.labelled("17. Repositionable notes", "countrn", 4.75, 4.8, 0.6)
    f.labelled("18. Postage from program", "ppdfromprgm", 4.75, 6.1, 0.6)
    f.text(0.5, 5.2, "19. Address quality dates", 6)
    f.labelled("Automation prices CASS", "p1aratescassdt", 5.35, 0.5, 1.3)
    f.labelled("Carrier route CASS", "p1crcassdt", 5.35, 2.0, 1.3)
    f.labelled("Carrier route DSF", "p1crdsfdt", 5.35, 3.5, 1.3)
    f.labelled("City State / delivery statistics", "p1crsadt", 5.35, 5.0, 1.3)
    f.text(0.5, 5.85, "Certification", 7.5, bold=True)
    f.labelled("Owner or agent name", "p1ownroragntnm", 6.05, 0.5, 3.0)
    f.labelled("Contact name", "p1nmcntct", 6.05, 3.7, 2.2)
    f.labelled("Contact telephone", "p1telnocntc", 6.05, 6.1, 1.8)
    f.text(0.5, 6.5, "Summary", 7.5, bold=True)
    f.labelled("Addressed pieces", "summarypieces", 6.7, 0.5, 1.4)
    f.labelled("Total copies", "summarycopies", 6.7, 2.1, 1.4)
    f.labelled("In-County postage (Part A)", "summaryincounty", 6.7, 3.7, 1.4)
    f.labelled("Outside-County postage (Parts B to F)", "summaryoutside", 6.7, 5.3, 1.4)
    f.labelled("Total postage", "totalpostage", 7.15, 5.3, 1.4)
    f.field("p1fsinfo", 10.35, 0.5, 7.5, 0.13, drawn=False)
    f.field("p1fsinfo_l2", 10.5, 0.5, 7.5, 0.13, drawn=False)


def form_3541():
    f = Form("Facsimile PS Form 3541 - Periodicals Postage Statement")
    postage = {}  # part letter: postage field names

    heading_3541(f)

    # Page 2: Part A (In-County) and Part B (Outside-County pound prices).
    f.page("Part A - In-County prices    Part B - Outside-County pound prices")
    y = line_heading(f, 0.85, "Part A  In-County", "Copies", "Pieces")
    names = []
    y = postage_line(f, y, "A1", "DDU zone: subscriber / nonsubscriber copies", "pa1",
                     "p2srcpsa1+p2nsrle10cpsa1", "p2srcpsa1", "p2nsrle10cpsa1", "ta1")
    names.append("ta1")
    y = postage_line(f, y, "A2", "Other In-County zone: subscriber / nonsubscriber", "pa2",
                     "p2srcpsa2+p2nsrle10cpsa2", "p2srcpsa2", "p2nsrle10cpsa2", "ta2")
    names.append("ta2")
    descriptions = {4: "Basic or mixed ADC", 5: "Basic, barcoded", 6: "Mixed ADC, machinable", 7: "3-digit",
                    8: "3-digit, barcoded", 9: "3-digit automation", 10: "5-digit", 11: "5-digit, barcoded",
                    12: "5-digit automation", 13: "Carrier route basic", 14: "High density", 15: "Saturation"}
    for n in range(4, 16):
        y = postage_line(f, y, "A%d" % n, descriptions[n] + ": copies / addressed pieces", "pa%d" % n,
                         "p2apsa%d" % n, "p2copiesa%d" % n, "p2apsa%d" % n, "ta%d" % n)
        names.append("ta%d" % n)
    y = postage_line(f, y, "A17", "DDU discount: addressed pieces", "pa17", "p2dduaddressed", None,
                     "p2dduaddressed", "ta17")
    names.append("ta17")
    y = postage_line(f, y, "A19", "Full-Service copies", "pa19", "p2a19cnt", "p2a19cnt", None, "ta19")
    names.append("ta19")
    y = postage_line(f, y, "A21", "Ride-along price per piece", "pa21", None)
    postage["A"] = names
    y = line_heading(f, y + 0.15, "Part B  Outside-County pounds", "Subscriber", "Nonsubscriber")
    names = []
    entries = {1: "DDU entry", 2: "SCF entry", 3: "ADC entry", 4: "Other entry"}
    for n in range(1, 5):
        y = postage_line(f, y, "B%d" % n, entries[n] + ": subscriber copies", "pb%da" % n, "p3srcpsb%d" % n,
                         "p3srcpsb%d" % n, None, "tb%da" % n)
        y = postage_line(f, y, "", entries[n] + ": nonsubscriber copies", "pb%db" % n, "p3nsrle10cpsb%d" % n,
                         None, "p3nsrle10cpsb%d" % n, "tb%db" % n)
        names += ["tb%da" % n, "tb%db" % n]
    for n in range(6, 10):
        for letter in "abcd":
            y = postage_line(f, y, "B%d%s" % (n, letter), "Zone price %s" % letter, "pb%d%s" % (n, letter), None)
    postage["B"] = names

    # Page 3: Part C (Outside-County pieces) and Part D (bundles).
    f.page("Part C - Outside-County piece prices    Part D - Bundle prices")
    y = line_heading(f, 0.85, "Part C  Outside-County pieces", "Pieces", "")
    names = []
    for n in range(1, 33):
        desc = "Machinable" if n <= 8 else "Nonmachinable" if n <= 20 else "Carrier route and firm bundles"
        y = postage_line(f, y, "C%d" % n, desc, "pc%d" % n, "p4cntc%d" % n, "p4cntc%d" % n, None, "tc%d" % n)
        names.append("tc%d" % n)
    y = postage_line(f, y, "C32", "Firm bundles: addressed pieces", None, None, None, "p4addrc32")
    y = postage_line(f, y, "C34", "Firm bundle addressed pieces", "pc34", "p4addrc32", None, None, "tc34")
    y = postage_line(f, y, "C36", "Full-Service copies", "pc36", "p4cntc36", "p4cntc36", None, "tc36")
    names += ["tc34", "tc36"]
    postage["C"] = names
    y = line_heading(f, y + 0.1, "Part D  Bundles", "Bundles", "")
    names = []
    for n in range(1, 19):
        y = postage_line(f, y, "D%d" % n, "Bundles by bundle and container level", "pd%d" % n, "p5cntd%d" % n,
                         "p5cntd%d" % n, None, "td%d" % n)
        names.append("td%d" % n)
    postage["D"] = names

    # Pages 4 and 5: Part E (sacks and trays, then pallets), Part F and Part G.
    f.page("Part E - Container prices: sacks and trays")
    y = line_heading(f, 0.85, "Part E  Containers", "Containers", "")
    names = []
    for n in range(1, 65):
        if n == 41:
            f.page("Part E - Container prices: pallets    Part F - Ride-along    Part G - Nonprofit and classroom")
            y = line_heading(f, 0.85, "Part E  Pallets", "Containers", "")
            continue
        block = "p6cnte" if n <= 22 else "p7cnte" if n <= 40 else "p8cnte"
        kind = "Sacks" if n <= 22 else "Trays" if n <= 40 else "Pallets"
        # E22 and E41 have no printed price.
        price = "pe%d" % n if n != 22 else None
        y = postage_line(f, y, "E%d" % n, kind, price, block + str(n) if price else None, block + str(n), None,
                         "te%d" % n)
        if price:
            names.append("te%d" % n)
    postage["E"] = names
    y = line_heading(f, y + 0.08, "Part F  Ride-along", "", "")
    y = postage_line(f, y, "F1", "Ride-along price", "pf1", None)
    y = line_heading(f, y + 0.05, "Part G", "", "")
    f.field("pg9npmmf", y, 0.9, 0.12, 0.13)
    f.text(1.1, y + 0.11, "Nonprofit", 6)
    f.field("pg9mmf", y, 2.0, 0.12, 0.13)
    f.text(2.2, y + 0.11, "Classroom / regular", 6)
    f.field("pg9p1f2", y, 4.0, 0.6, 0.13)
    f.field("pg9p3f1", y, 5.0, 0.6, 0.13)

    # Totals, rounded once to cents, and the return values of the statement:
    # hidden values of page 1, whose return values the print engine hands back.
    sums = {part: "sum" + part.lower() for part in postage}

    def hidden(name, value, ret=None):
        f.fields.append((name, 1, 0, 0, 0, 0, value, True, ret))

    for part, fields_ in postage.items():
        hidden(sums[part], "=" + "+".join(fields_))
    f.fields.append(("summaryincounty", 1, 6.7, 6.85, 3.7, 5.1, "=@ROUND(suma,2)", False, None))
    f.fields.append(("summaryoutside", 1, 6.7, 6.85, 5.3, 6.7, "=@ROUND(sumb+sumc+sumd+sume,2)", False, None))
    f.fields.append(("totalpostage", 1, 7.15, 7.3, 5.3, 6.7, "=@ROUND(suma+sumb+sumc+sumd+sume,2)", False, None))
    pieces = "+".join(["p2apsa%d" % n for n in range(4, 16)] + ["p4cntc%d" % n for n in range(1, 32)] + ["p4addrc32"])
    copies = "+".join(["p2srcpsa1", "p2nsrle10cpsa1", "p2srcpsa2", "p2nsrle10cpsa2"] +
                      ["p2copiesa%d" % n for n in range(4, 16)] +
                      ["p3srcpsb%d+p3nsrle10cpsb%d" % (n, n) for n in range(1, 5)])
    f.fields.append(("summarypieces", 1, 6.7, 6.85, 0.5, 1.9, "=@ROUND(%s,0)" % pieces, False, None))
    f.fields.append(("summarycopies", 1, 6.7, 6.85, 2.1, 3.5, "=@ROUND(%s,0)" % copies, False, None))
    # Field names order the return values: PieceCount, TotalPostage, CopyCount, TotalPostage.
    hidden("ret1", "=summarypieces", "PieceCount")
    hidden("ret2", "=@ROUND(suma,2)", "TotalPostage")
    hidden("ret3", "=summarycopies", "CopyCount")
    hidden("ret4", "=@ROUND(sumb+sumc+sumd+sume,2)", "TotalPostage")
    f.keep_last_of_each_name()
    return f


def form_3541_jul2026():
    """The July 2026 layout: no parts D and E, prices from the rate file,
    discount amounts per line (subtracted from the postage) and the
    discount lines C26 to C40, which show their counts only."""
    f = Form("Facsimile PS Form 3541 - Periodicals Postage Statement (July 2026)")
    heading_3541(f)
    in_county, outside = [], []

    f.page("Part A - In-County prices    Part B - Outside-County pound prices")
    y = line_heading(f, 0.85, "Part A  In-County", "Copies", "Pieces")
    f.text(COL_DISCOUNT_3541 + 0.4, y - 0.16, "Discount", 6.5, anchor="middle")
    y = postage_line(f, y, "A1", "DDU zone: subscriber / nonsubscriber copies", "pa1",
                     "p2srcpsa1+p2nsrle10cpsa1", "p2srcpsa1", "p2nsrle10cpsa1", "ta1")
    y = postage_line(f, y, "A2", "Other In-County zone: subscriber / nonsubscriber", "pa2",
                     "p2srcpsa2+p2nsrle10cpsa2", "p2srcpsa2", "p2nsrle10cpsa2", "ta2")
    in_county += ["ta1", "ta2"]
    for n in range(4, 16):
        y = postage_line(f, y, "A%d" % n, "Copies / addressed pieces", "pa%d" % n,
                         "p2apsa%d" % n, "p2copiesa%d" % n, "p2apsa%d" % n, "ta%d" % n)
        f.field("show_padt%d" % n, y - ROW, COL_DISCOUNT_3541, 0.8, 0.13, value="=@BLANK0(padt%d)" % n)
        in_county.append("ta%d" % n)
    y = postage_line(f, y, "A17", "DDU discount: addressed pieces", "pa17", "p2dduaddressed", None,
                     "p2dduaddressed", "ta17")
    y = postage_line(f, y, "A19", "Price", "pa19", None)
    y = postage_line(f, y, "A21", "Full-Service copies (discount)", "pa21", None, "p2a21rapcnt")
    in_county.append("ta17")
    y = line_heading(f, y + 0.15, "Part B  Outside-County pounds", "Subscriber", "Nonsubscriber")
    entries = {1: "DDU entry", 2: "SCF entry", 3: "Other entry"}
    for n in range(1, 4):
        y = postage_line(f, y, "B%d" % n, entries[n] + ": subscriber copies", "pb%da" % n, "p3srcpsb%d" % n,
                         "p3srcpsb%d" % n, None, "tb%da" % n)
        y = postage_line(f, y, "", entries[n] + ": nonsubscriber copies", "pb%db" % n, "p3nsrle10cpsb%d" % n,
                         None, "p3nsrle10cpsb%d" % n, "tb%db" % n)
        outside += ["tb%da" % n, "tb%db" % n]
    for n in range(5, 8):
        for letter in "abcd":
            y = postage_line(f, y, "B%d%s" % (n, letter), "Zone price %s" % letter, "pb%d%s" % (n, letter), None)

    f.page("Part C - Outside-County piece prices and discounts    Parts F and G")
    y = line_heading(f, 0.85, "Part C  Outside-County pieces", "Pieces", "")
    f.text(COL_DISCOUNT_3541 + 0.4, y - 0.16, "Discount", 6.5, anchor="middle")
    discounted = list(range(1, 14)) + [15, 17, 19, 20, 21, 22]
    for n in range(1, 23):
        if n < 22:
            y = postage_line(f, y, "C%d" % n, "Pieces; discount", "pc%d" % n, "p4cntc%d" % n, "p4cntc%d" % n, None,
                             "tc%d" % n)
        else:
            y = postage_line(f, y, "C22", "Firm bundles: copies / addressed pieces; discount", "pc22", "p4cntc22",
                             "p4cntc22", "p4addrc22", "tc22")
        if n in discounted:
            f.field("show_pcdt%d" % n, y - ROW, COL_DISCOUNT_3541, 0.8, 0.13, value="=@BLANK0(pcdt%d)" % n)
        outside.append("tc%d" % n)
    y = postage_line(f, y, "C24", "Per-piece charge", "pc24", "p4cntc24", "p4cntc24", None, "tc24")
    outside.append("tc24")
    y = line_heading(f, y + 0.1, "Discount lines", "Copies", "")
    for n in range(26, 41):
        y = postage_line(f, y, "C%d" % n, "Discount", "c%dpr" % n, None, "p5c%dcnt" % n)
    y = line_heading(f, y + 0.1, "Part F  Ride-along", "", "")
    y = postage_line(f, y, "F1", "Ride-along price", "f1p", None)
    y = line_heading(f, y + 0.05, "Part G", "", "")
    f.field("pg6npmmf", y, 0.9, 0.12, 0.13)
    f.text(1.1, y + 0.11, "Nonprofit", 6)
    f.field("pg6mmf", y, 2.0, 0.12, 0.13)
    f.text(2.2, y + 0.11, "Classroom / regular", 6)
    f.field("pg6p1f2", y, 4.0, 0.6, 0.13)
    f.field("pg6p2f3", y, 5.0, 0.6, 0.13)

    def hidden(name, value, ret=None):
        f.fields.append((name, 1, 0, 0, 0, 0, value, True, ret))

    # Discount amounts left out of the document are zero.
    padt = ["padt%d" % n for n in range(4, 16)]
    pcdt = ["pcdt%d" % n for n in discounted]
    for name in padt + pcdt:
        hidden(name, "0")
    hidden("suma", "=" + "+".join(in_county) + "".join("-" + d for d in padt))
    hidden("sumbc", "=" + "+".join(outside) + "".join("-" + d for d in pcdt))
    f.fields.append(("summaryincounty", 1, 6.7, 6.85, 3.7, 5.1, "=@ROUND(suma,2)", False, None))
    f.fields.append(("summaryoutside", 1, 6.7, 6.85, 5.3, 6.7, "=@ROUND(sumbc,2)", False, None))
    f.fields.append(("totalpostage", 1, 7.15, 7.3, 5.3, 6.7, "=@ROUND(suma+sumbc,2)", False, None))
    pieces = "+".join(["p2apsa%d" % n for n in range(4, 16)] + ["p4cntc%d" % n for n in range(1, 22)] + ["p4addrc22"])
    copies = "+".join(["p2srcpsa1", "p2nsrle10cpsa1", "p2srcpsa2", "p2nsrle10cpsa2"] +
                      ["p2copiesa%d" % n for n in range(4, 16)] +
                      ["p3srcpsb%d+p3nsrle10cpsb%d" % (n, n) for n in range(1, 4)])
    f.fields.append(("summarypieces", 1, 6.7, 6.85, 0.5, 1.9, "=@ROUND(%s,0)" % pieces, False, None))
    f.fields.append(("summarycopies", 1, 6.7, 6.85, 2.1, 3.5, "=@ROUND(%s,0)" % copies, False, None))
    hidden("ret1", "=summarypieces", "PieceCount")
    hidden("ret2", "=@ROUND(suma,2)", "TotalPostage")
    hidden("ret3", "=summarycopies", "CopyCount")
    hidden("ret4", "=@ROUND(sumbc,2)", "TotalPostage")
    f.keep_last_of_each_name()
    return f


COL_DISCOUNT_3541 = 2.95


def form_3600():
    f = Form("Facsimile PS Form 3600-FCM - First-Class Mail Postage Statement")
    f.page("Permit holder, mailing and certification")
    f.labelled("List", "p1lstno", 0.95, 0.5, 1.0)
    f.labelled("Mailing seq. no.", "p1mlngseqno", 0.95, 1.7, 1.2)
    f.labelled("1. Permit holder (name, address, telephone)", "mailerphna", 1.35, 0.5, 3.6, 0.75)
    f.labelled("CAPS account", "mailerphcaps", 2.3, 0.5, 1.7)
    f.labelled("CRID", "mailerphcrid", 2.3, 2.4, 1.7)
    f.labelled("2. Mailing agent (name, address, telephone)", "mailermana", 1.35, 4.3, 3.6, 0.75)
    f.labelled("CRID", "mailermacrid", 2.3, 4.3, 1.7)
    f.labelled("3. Mail owner (name, address)", "mailermona", 2.75, 0.5, 3.6, 0.6)
    f.labelled("CRID", "mailermocrid", 3.55, 0.5, 1.7)
    f.labelled("4. Post office of mailing", "mailingpoe", 2.75, 4.3, 1.7)
    f.labelled("5. Permit no.", "mailingpermitnum", 2.75, 6.2, 1.7)
    f.text(4.3, 3.2, "6. Type of postage", 6)
    f.checks(3.27, 4.3, 1.2, [("mailingtppi", "Permit imprint"), ("mailingtpps", "Precanceled stamps"),
                              ("mailingtpm", "Meter")])
    f.text(0.5, 4.0, "7. Processing category", 6)
    f.checks(4.07, 0.5, 1.3, [("mailingpcl", "Letters / cards"), ("mailingpcf", "Flats"),
                              ("mailingpcp", "Parcels")])
    f.labelled("8. Mailing date", "mailingmmd", 4.05, 4.3, 1.2)
    f.labelled("9. CASS date", "mailingsppdt", 4.05, 5.7, 1.2)
    f.labelled("10. Weight of a piece (lbs)", "mailingwoasp", 4.5, 0.5, 1.2)
    f.text(2.0, 4.47, "11. Containers", 6)
    for i, (name, label) in enumerate([("tray1cnt", "1-ft trays"), ("tray2cnt", "2-ft trays"),
                                       ("trayemcnt", "EMM trays"), ("flttraycnt", "Flat trays"),
                                       ("othercnt", "Other")]):
        f.labelled(label, name, 4.65, 2.0 + i * 1.2, 0.9)
    f.text(0.5, 5.05, "12. Mailing characteristics", 6)
    f.checks(5.12, 0.5, 1.05, [("mailingmum%d" % n, "Box %d" % n) for n in range(1, 8)])
    f.text(0.5, 5.5, "13. Postage", 6)
    f.checks(5.57, 0.5, 1.2, [("postagepcmy", "Computed: yes"), ("postagepcmn", "Computed: no"),
                              ("postageoemy", "Entered: yes"), ("postageoen", "Entered: no"),
                              ("postagerto", "Rounded"), ("postagepa3", "Paid")])
    f.checks(5.85, 0.5, 0, [("mailingcm", "Commercial mailing")])
    f.labelled("Repositionable notes", "rpncnt", 5.85, 2.3, 0.6)
    f.labelled("Full-Service discount", "fsi", 5.85, 3.3, 0.8)
    f.text(0.5, 6.35, "Certification", 7.5, bold=True)
    f.labelled("Name", "certificationpname", 6.55, 0.5, 3.0)
    f.labelled("Telephone", "certificaiontel", 6.55, 3.7, 2.0)
    f.labelled("Total pieces", "summarypieces", 6.55, 6.0, 1.4)
    f.field("page1bl", 10.45, 0.5, 7.5, 0.13, drawn=False)

    f.page("Part A - Automation prices    Part B - Nonautomation prices")
    y = line_heading(f, 0.85, "Part A  Automation", "Pieces", "")
    rows = [("A1", "Cards, 5-digit"), ("A2", "Cards, AADC / 3-digit"), ("A3", "Cards, mixed AADC"),
            ("A4", "Letters, 5-digit"), ("A5", "Letters, AADC / 3-digit"), ("A6", "Letters, mixed AADC"),
            ("A7", "Flats, 5-digit"), ("A8", "Flats, 3-digit"), ("A9", "Flats, ADC"), ("A10", "Flats, mixed ADC")]
    counts = []
    for n, (label, desc) in enumerate(rows, 1):
        counts.append("a%dcnt" % n)
        y = count_line(f, y, label, desc, "a%dcnt" % n)
    y = line_heading(f, y + 0.15, "Part B  Nonautomation", "Pieces", "")
    for n in range(1, 21):
        counts.append("b%dcnt" % n)
        y = count_line(f, y, "B%d" % n, "Nonautomation pieces", "b%dcnt" % n)
    # The counts of the document are left out when zero: each is a hidden
    # value of 0 that a datum replaces, shown blank when it stays 0.
    for name in counts:
        f.fields.append((name, 2, 0, 0, 0, 0, "0", True, None))
    f.fields.append(("summarypieces", 1, 6.55, 6.7, 6.0, 7.4, "=@ROUND(%s,0)" % "+".join(counts), False, None))
    f.fields.append(("ret1", 1, 0, 0, 0, 0, "=summarypieces", True, "PieceCount"))
    f.fields.append(("ret2", 1, 0, 0, 0, 0, None, True, "TotalPostage"))
    f.keep_last_of_each_name()
    return f


def count_line(f, y, label, desc, name):
    f.text(COL_LINE + 0.02, y + 0.11, label, 6.5, bold=True)
    f.text(COL_DESC, y + 0.11, desc, 6)
    f.field("show_" + name, y, COL_Q1, 0.8, 0.13, value="=@BLANK0(%s)" % name)
    return y + ROW


# The lines of PS 3602 sections A to C: (line, description), by layout.
SECTION_A = [(1, "5-digit"), (2, "AADC"), (3, "Mixed AADC"), (4, "5-digit, destination entry"),
             (5, "AADC, destination entry"), (7, "Add-on"), (8, "Add-on"), (9, "Add-on"), (10, "Automation pieces, all")]
SECTION_B_OLDER = ([(n, "Nonautomation letters") for n in range(1, 11)] +
                   [(n, "Nonautomation letters, piece and pound") for n in range(11, 18)] +
                   [(n, "Add-on") for n in range(19, 24)])
SECTION_B_JUL2026 = ([(n, "Nonautomation letters") for n in range(1, 9)] +
                     [(n, "Nonautomation letters, piece and pound") for n in range(9, 14)] +
                     [(n, "Add-on") for n in range(15, 20)])
POUND_LINES = {False: {"B": range(11, 18), "C": range(20, 30)}, True: {"B": range(9, 14), "C": range(20, 30)}}
C_DESCRIPTIONS = {1: "Saturation", 2: "High density plus", 3: "High density", 4: "Saturation, destination",
                  5: "High density plus, destination", 6: "High density, destination", 7: "Carrier route, destination",
                  8: "Saturation, T-marked", 9: "Saturation, T-marked, destination"}
# The lines each piece is counted on once: the piece total of the form.
PIECE_LINES = {False: {"A": range(1, 6), "B": range(1, 18), "C": range(1, 30)},
               True: {"A": range(1, 6), "B": range(1, 14), "C": range(1, 30)}}


def section_c_lines():
    lines = []
    for n in list(range(1, 30)) + list(range(31, 62)):
        if n <= 9:
            desc = "Letter-size: " + C_DESCRIPTIONS[n]
        elif n <= 19:
            desc = "By the piece (to 4 oz)"
        elif n <= 29:
            desc = "Piece and pound"
        else:
            desc = "Add-on or discount"
        lines.append((n, desc))
    return lines


# The lines of PS 3602 sections D to G by edition: (line, description, role);
# role "pieces" for a line each piece stands on once, "priced" for another
# line with postage, "discount" for a discount line (count and price only),
# "price" for a price the form prints without a count.
FLATS_POUND_LINES = {False: {"D": range(8, 15), "E": range(8, 15), "F": list(range(18, 30)) + [32, 33, 34],
                             "G": range(8, 14)},
                     True: {"D": range(6, 11), "E": range(6, 11), "F": list(range(18, 30)) + [32, 33, 34],
                            "G": range(7, 12)}}
COL_DISCOUNT = 2.95


def flats_section_rows(letter, jul2026):
    """Sections D and E: the barcoded and nonbarcoded flats by level and entry."""
    levels = ["5-digit", "3-digit", "mixed ADC"] if jul2026 else ["5-digit", "3-digit", "ADC", "mixed ADC"]
    destination = levels[:2] if jul2026 else levels[:3]
    per_band = [l for l in levels] + [l + ", destination" for l in destination]
    rows = []
    for band in ("by piece", "piece and pound"):
        for desc in per_band:
            rows.append((len(rows) + 1, "%s, %s" % (desc[0].upper() + desc[1:], band), "pieces"))
    first = len(rows) + 2
    discounts = ["SCF pallet discount, 5-digit", "SCF pallet discount, 3-digit", "Unearned discount"]
    if letter == "D":
        discounts.append("Full-Service discount")
    rows += [(first + i, d, "discount") for i, d in enumerate(discounts)]
    return rows


def carrier_route_rows():
    levels = ["Saturation", "High density plus", "High density", "Carrier route"]
    blocks = ["Basic", "SCF", "DDU"]
    rows = []
    for first, band in ((1, "by piece"), (18, "piece and pound")):
        for b, block in enumerate(blocks):
            for l, level in enumerate(levels):
                rows.append((first + b * 4 + l, "%s, %s, %s" % (level, block, band), "pieces"))
        for b, block in enumerate(blocks):
            rows.append((first + 14 + b, "Saturation T-marked, %s, %s" % (block, band), "pieces"))
    rows += [(13, "Price line", "priced"), (14, "Price line", "priced"), (30, "Price line", "priced"),
             (31, "Price line", "price")]
    kinds = ["saturation", "T-marked saturation", "high density plus", "high density", "carrier route"]
    rows += [(36 + i, "5-digit pallet discount, " + k, "discount") for i, k in enumerate(kinds)]
    rows += [(41 + i, "SCF pallet discount, " + k, "discount") for i, k in enumerate(kinds)]
    for b, block in enumerate(["Basic", "SCF", "DDU"]):
        for i, k in enumerate(["saturation", "T-marked saturation", "high density plus"]):
            rows.append((46 + 3 * b + i, "Flag E discount, %s, %s" % (k, block), "discount"))
    unearned = ["saturation", "high density plus", "high density", "carrier route", "T-marked saturation"]
    rows += [(55 + i, "Unearned discount, " + k, "discount") for i, k in enumerate(unearned)]
    rows.append((60, "Full-Service discount", "discount"))
    return sorted(rows)


def nonautomation_rows(jul2026):
    levels = (["SCF", "Mixed BMC", "5-digit, SCF entry", "SCF, SCF entry", "5-digit, DDU entry"] if jul2026 else
              ["SCF", "BMC", "Mixed BMC", "5-digit, SCF entry", "SCF, SCF entry", "5-digit, DDU entry"])
    rows = []
    for band in ("by piece", "piece and pound"):
        for level in levels:
            rows.append((len(rows) + 1, "%s, %s" % (level, band), "pieces"))
        rows.append((len(rows) + 1, "Not barcoded, " + band, "priced"))
    rows.append((len(rows) + 2, "Sample line", "priced"))
    return rows


def flats_sections(kind, jul2026):
    return [("D", "Section D - Automation flats", flats_section_rows("D", jul2026)),
            ("E", "Section E - Nonautomation flats", flats_section_rows("E", jul2026)),
            ("F", "Section F - Carrier route flats", carrier_route_rows()),
            ("G", "Section G - Flats of lists without automation", nonautomation_rows(jul2026))]


def discount_name(kind, jul2026, letter, n):
    """The discount amount datum of a line, None for a line without one."""
    if letter == "D" and n <= (10 if jul2026 else 14):
        return "dtd%d" % n
    if letter == "E" and n in ((1, 2, 4, 5, 6, 7, 9, 10) if jul2026 else (1, 2, 5, 6, 8, 9, 12, 13)):
        return "dte%d" % n
    if letter == "F" and n <= 34 and n not in (13, 14, 30, 31):
        capital = not jul2026 and (n in (19, 23, 27) or (kind == "N" and n == 10))
        return ("dtF%d" if capital else "dtf%d") % n
    return None


def form_3602(kind, jul2026):
    regular = kind == "R"
    f = Form("Facsimile PS Form 3602-%s - USPS Marketing Mail %s" % (kind, "" if regular else "Nonprofit"))
    f.page("Permit holder, mailing information and certification")
    f.labelled("List", "p1lstno", 0.95, 0.5, 1.0)
    f.labelled("Mailing seq. no.", "p1mlngseqno", 0.95, 1.7, 1.2)
    f.labelled("1. Permit holder (name, address, telephone)", "p1mlrprmt", 1.35, 0.5, 3.6, 0.75)
    f.labelled("CAPS", "p1mlrprmtcps", 2.3, 0.5, 1.1)
    f.labelled("CRID", "p1mlrprmtcridph" if regular else "p1mlrprmtcrid", 2.3, 1.75, 1.1)
    if not regular:
        f.labelled("Nonprofit authorization", "p1mlrprmtnan", 2.3, 3.0, 1.1)
    f.labelled("2. Mailing agent (name, address, telephone)", "p1mlrmlagnt", 1.35, 4.3, 3.6, 0.75)
    f.labelled("CRID", "p1mlrprmtcridma" if regular else "p1mlrmlagntdb", 2.3, 4.3, 1.7)
    f.labelled("3. Owner of the mail (name, address)", "p1mlrothr", 2.75, 0.5, 3.6, 0.6)
    f.labelled("CRID", "p1mlrprmtcridmo" if regular else "p1mlrothrdb", 3.55, 0.5, 1.7)
    if not regular:
        f.labelled("Nonprofit authorization", "p1mlrothrnan", 3.55, 2.4, 1.7)
    f.labelled("4. Post office of mailing", "p1mlngpom", 2.75, 4.3, 1.7)
    f.labelled("5. Permit no.", "p1mlngprmtno", 2.75, 6.2, 1.7)
    f.text(4.3, 3.2, "6. Type of postage", 6)
    f.checks(3.27, 4.3, 1.2, [("p1mlngtopPI", "Permit imprint"), ("p1mlngtopPS", "Precanceled stamps"),
                              ("p1mlngtopMtrd", "Metered")])
    f.text(0.5, 4.0, "7. Processing category", 6)
    f.checks(4.07, 0.5, 1.3, [("p1mlngpcl", "Letters"), ("p1mlngpcf", "Flats"), ("p1mlngpcn", "Nonautomation flats")])
    f.labelled("8. Mailing date", "p1mlngmlgdt", 4.05, 4.3, 1.2)
    f.labelled("9. Weight of a piece (lbs)", "hiwght", 4.05, 5.7, 1.0)
    f.labelled("Over 4 oz (lbs)", "p1mlngwghtm4", 4.05, 6.9, 1.0)
    f.text(0.5, 4.45, "10. Address quality dates", 6)
    f.labelled("CASS", "p1mlngcssdt1", 4.6, 0.5, 1.1)
    f.labelled("CASS (carrier route)", "p1mlngcssdt2", 4.6, 1.8, 1.1)
    f.labelled("DSF", "p1mlngdsfdt1", 4.6, 3.1, 1.1)
    f.labelled("Delivery statistics", "p1mlngdelstatsdt", 4.6, 4.4, 1.1)
    f.text(5.7, 4.45, "11. Sacks based on", 6)
    f.checks(4.52, 5.7, 0.75, [("p1mlngsbson15", "15 lbs"), ("p1mlngsbson125", "125 pcs"), ("p1mlngsbsonbth", "Both")])
    f.checks(4.82, 5.7, 0, [("p1mlngfacc", "Facility")])
    f.text(0.5, 5.05, "12. Containers", 6)
    for i, (name, label) in enumerate([("ntcsacks", "Sacks"), ("ntcft", "Flat trays"), ("ntcpallets", "Pallets"),
                                       ("ntclt1ft", "1-ft trays"), ("ntclt2ft", "2-ft trays"), ("ntcltemm", "EMM trays"),
                                       ("ntcother", "Other")]):
        f.labelled(label, name, 5.2, 0.5 + i * 1.05, 0.8)
    f.text(0.5, 5.6, "13. Mailing characteristics", 6)
    f.checks(5.67, 0.5, 1.05, [("p1mlngmum%d" % n, "Box %d" % n) for n in range(1, 8)])
    f.text(0.5, 5.95, "14. Postage", 6)
    f.checks(6.02, 0.5, 1.2, [("p1mlngpmy", "Computed: yes"), ("p1mlngpmn", "Computed: no"),
                              ("p1mlngoemy", "Entered: yes"), ("p1mlngoemn", "Entered: no"),
                              ("p1mlngdvddisc", "Discount"), ("cmmmi", "Commingled")])
    f.checks(6.3, 0.5, 1.2, [("CmSc", "Commercial"), ("field.593", "Marketing Mail")])
    f.labelled("Repositionable notes", "rpncnt", 6.3, 3.0, 0.5)
    f.labelled("Full-Service", "fsi", 6.3, 3.7, 0.6)
    f.labelled("Full-Service CR", "fsicr", 6.3, 4.5, 0.6)
    f.labelled("Promotion", "promodisc", 6.3, 5.3, 0.6)
    f.text(0.5, 6.8, "Certification", 7.5, bold=True)
    f.labelled("Name", "p1printednameofsignature", 7.0, 0.5, 3.0)
    f.labelled("Telephone", "p1sigstelphn", 7.0, 3.7, 2.0)
    f.text(0.5, 7.45, "Summary", 7.5, bold=True)
    f.labelled("Total pieces", "summarypieces", 7.65, 0.5, 1.4)
    f.labelled("Total postage", "totalpostage", 7.65, 2.1, 1.4)
    f.field("print1", 0, 0, 0, 0, drawn=False)
    f.fields[-1] = ("print1", 1, 0, 0, 0, 0, None, True, None)
    f.field("p1VextoriaInfo", 10.45, 0.5, 7.5, 0.13, drawn=False)

    postage, counts, pieces = [], [], []
    sections = [("A", "Section A - Automation letters", SECTION_A),
                ("B", "Section B - Nonautomation letters", SECTION_B_JUL2026 if jul2026 else SECTION_B_OLDER),
                ("C", "Section C - Carrier route letters", section_c_lines())]
    y = None
    for letter, heading, rows in sections:
        low = letter.lower()
        pounds = POUND_LINES[jul2026].get(letter, [])
        for n, desc in rows:
            if y is None or y > 10.1:
                f.page("Sections A to C - postage")
                y = line_heading(f, 0.85, heading, "Pieces", "Pound price")
            elif n == rows[0][0]:
                y = line_heading(f, y + 0.15, heading, "Pieces", "Pound price")
            count = "cnt%s%d" % (low, n)
            counts.append((count, len(f.pages)))
            if n in PIECE_LINES[jul2026].get(letter, []):
                pieces.append(count)
            price = "p%s%d" % (low, n)
            total = "t%s%d" % (low, n)
            if n in pounds:
                formula = "=@ROUND(%s*%s+%s*hiwght*pp%s%d,4)" % (count, price, count, low, n)
            else:
                formula = "=@ROUND(%s*%s,4)" % (count, price)
            f.text(COL_LINE + 0.02, y + 0.11, "%s%d" % (letter, n), 6.5, bold=True)
            f.text(COL_DESC, y + 0.11, desc, 6)
            f.field("show_" + count, y, COL_Q1, 0.8, 0.13, value="=@BLANK0(%s)" % count)
            if n in pounds:
                f.field("pp%s%d" % (low, n), y, COL_Q2, 0.8, 0.13)
            f.field(price, y, COL_PRICE, 0.8, 0.13)
            f.field(total, y, COL_POSTAGE, 1.2, 0.13, value=formula)
            postage.append(total)
            y += ROW

    # Sections D to G: the flats lines, their discount amounts (subtracted
    # from the postage) and the discount lines, which only show their counts.
    discounts = []
    for letter, heading, rows in flats_sections(kind, jul2026):
        low = letter.lower()
        for n, desc, role in rows:
            new_page = y > 10.1
            if new_page:
                f.page("Sections D to G - postage")
            if new_page or n == rows[0][0]:
                y = line_heading(f, 0.85 if new_page else y + 0.15, heading, "Pieces", "Pound price")
                if letter != "G":
                    f.text(COL_DISCOUNT + 0.4, y - 0.16, "Discount", 6.5, anchor="middle")
            f.text(COL_LINE + 0.02, y + 0.11, "%s%d" % (letter, n), 6.5, bold=True)
            f.text(COL_DESC, y + 0.11, desc, 6)
            price = "p%s%d" % (low, n)
            count = "cnt%s%d" % (low, n)
            f.field(price, y, COL_PRICE, 0.8, 0.13)
            if role != "price":
                counts.append((count, len(f.pages)))
                f.field("show_" + count, y, COL_Q1, 0.8, 0.13, value="=@BLANK0(%s)" % count)
            if role == "pieces":
                pieces.append(count)
            if role in ("pieces", "priced"):
                pound = "pp%s%d" % (low, n)
                formula = "=@ROUND(%s*%s,4)" % (count, price)
                if n in FLATS_POUND_LINES[jul2026][letter]:
                    f.field(pound, y, COL_Q2, 0.8, 0.13)
                    formula = "=@ROUND(%s*%s+%s*hiwght*%s,4)" % (count, price, count, pound)
                total = "t%s%d" % (low, n)
                f.field(total, y, COL_POSTAGE, 1.2, 0.13, value=formula)
                postage.append(total)
            amount = discount_name(kind, jul2026, letter, n)
            if amount:
                counts.append((amount, len(f.pages)))
                discounts.append(amount)
                f.field("show_" + amount, y, COL_DISCOUNT, 0.8, 0.13, value="=@BLANK0(%s)" % amount)
            y += ROW

    # A count left out of the document when zero is a hidden 0 that a datum replaces.
    for name, page in counts:
        f.fields.append((name, page, 0, 0, 0, 0, "0", True, None))
    f.fields.append(("summarypieces", 1, 7.65, 7.8, 0.5, 1.9, "=@ROUND(%s,0)" % "+".join(pieces), False, None))
    f.fields.append(("sumpostage", 1, 0, 0, 0, 0, "=" + "+".join(postage) + "".join("-" + d for d in discounts),
                     True, None))
    f.fields.append(("totalpostage", 1, 7.65, 7.8, 2.1, 3.5, "=@ROUND(sumpostage,2)", False, None))
    # Field names order the return values: PieceCount, TotalPostage.
    f.fields.append(("ret1", 1, 0, 0, 0, 0, "=summarypieces", True, "PieceCount"))
    f.fields.append(("ret2", 1, 0, 0, 0, 0, "=@ROUND(sumpostage,2)", True, "TotalPostage"))
    f.keep_last_of_each_name()
    return f


def form_8125():
    """PS Form 8125, the entry document of an additional entry office: its
    boxes by number, no prices and no return values."""
    f = Form("Facsimile PS Form 8125 - Entry at an additional post office")
    f.page("Part 1 - Mailer information    Part 2 - Origin verification")
    f.labelled("List", "box0ln", 0.95, 6.6, 1.3)
    f.labelled("3. Name and address of mailer", "Box3", 0.95, 0.5, 3.6, 0.3)
    f.labelled("5. Contact name", "box5", 1.5, 0.5, 2.4)
    f.labelled("6. Telephone", "box6", 1.5, 3.1, 1.5)
    f.labelled("7. Post office of mailing (city, state, ZIP + 4)", "box7", 1.95, 0.5, 3.6)
    f.text(4.4, 1.92, "8. Weight", 6)
    f.checks(1.99, 4.4, 0, [("box8a", "Weight of a single piece")])
    f.labelled("Pounds per piece", "box8c", 2.35, 4.4, 1.0)
    f.text(0.5, 2.42, "9. Class of mail", 6)
    f.checks(2.49, 0.5, 1.4, [("box9a", "Periodicals"), ("box9d", "First-Class / Marketing Mail")])
    f.labelled("10. Name of publication or facility", "box10", 2.9, 0.5, 3.6)
    f.labelled("11. Total weight (lbs)", "box11", 2.9, 4.4, 1.0)
    f.text(0.5, 3.37, "12. Processing category", 6)
    f.checks(3.44, 0.5, 1.3, [("box12a", "Letters"), ("box12b", "Automation"), ("box12d", "Flats")])
    f.text(0.5, 3.85, "13. Containers and bundles", 7, bold=True)
    boxes = [("box13d", "d. Pallets"), ("box13di", "Bundles on pallets: 5-digit / FSS"),
             ("box13dii", "Bundles on pallets: 5-digit scheme"), ("box13diii", "Bundles on pallets: carrier route"),
             ("box13dv", "Bundles on pallets: 3-digit"), ("box13dvi", "Bundles on pallets: ADC / mixed ADC"),
             ("box13ei", "e. Bundles outside pallets"), ("box13eii", "Trays"), ("box13eiii", "Sacks"),
             ("box13ai", "a. Containers in containers: 5-digit / FSS"), ("box13aii", "5-digit scheme / FSS scheme"),
             ("box13aiii", "Carrier route levels"), ("box13aiv", "5-digit sort levels"),
             ("box13av", "3-digit / SCF"), ("box13avi", "ADC / mixed ADC")]
    y = 4.05
    for name, caption in boxes:
        f.text(0.6, y + 0.11, caption, 6)
        f.field(name, y, 3.2, 0.7, 0.13)
        y += ROW
    f.text(0.5, y + 0.15, "14. Entry", 6)
    f.checks(y + 0.22, 0.5, 1.3, [("box14a", "DDU"), ("box14b", "SCF"), ("box14c", "NDC"), ("box14e", "Origin"),
                                  ("box14f", "ADC")])
    y += 0.6
    f.labelled("15. Pieces", "box15", y, 0.5, 3.0)
    f.labelled("28. Destination entry office (name, address)", "box28", y + 0.45, 0.5, 3.6, 0.6)
    return f


def flag_box(f, name, top, left, caption):
    """A check box showing an X for a datum of 1."""
    f.field(name, top, left, 0.12, 0.13, hidden=True)
    f.checks(top, left, 0, [(name + "x", caption)])
    f.fields[-1] = f.fields[-1][:6] + ('=@IF(%s,"X")' % name,) + f.fields[-1][7:]


def form_3526():
    """PS Form 3526, the yearly statement of ownership, management and
    circulation of a Periodicals publication: the publication, its people,
    the owners and bondholders, the circulation table of line 15 (average
    of the preceding 12 months beside the issue nearest to filing) and the
    electronic copies of line 16."""
    f = Form("Facsimile PS Form 3526 - Statement of Ownership, Management, and Circulation")
    f.page("Items 1 to 11: the publication, its people and its owners")
    f.text(0.5, 0.95, "Kind of publication", 6)
    # The kind and the electronic copies come as 1 or 0: their boxes show an X.
    flag_box(f, "regular", 1.02, 0.5, "Paid (regular)")
    flag_box(f, "requester", 1.02, 2.1, "Requester")
    f.labelled("1. Publication title", "box1", 1.45, 0.5, 3.6)
    f.labelled("2. Publication number", "box2", 1.45, 4.3, 1.6)
    f.labelled("3. Filing date", "box3", 1.45, 6.1, 1.8)
    f.labelled("4. Issue frequency", "box4", 1.9, 0.5, 3.6)
    f.labelled("5. Number of issues published annually", "box5", 1.9, 4.3, 1.6)
    f.labelled("6. Annual subscription price", "box6", 1.9, 6.1, 1.8)
    f.labelled("7. Complete mailing address of known office of publication", "box7", 2.35, 0.5, 4.8, 0.5)
    f.labelled("Contact person", "box7b", 2.35, 5.5, 2.4)
    f.labelled("Telephone", "box7c", 2.75, 5.5, 2.4)
    f.labelled("8. Complete mailing address of headquarters or general business office of publisher",
               "box8", 3.1, 0.5, 7.4, 0.5)
    f.text(0.5, 3.82, "9. Full names and complete mailing addresses of publisher, editor and managing editor", 6)
    f.labelled("Publisher", "box9pn", 4.0, 0.5, 7.4, 0.5)
    f.labelled("Editor", "box9en", 4.7, 0.5, 7.4, 0.5)
    f.labelled("Managing editor", "box9me", 5.4, 0.5, 7.4, 0.5)
    f.labelled("10. Owner (full name)", "box10a", 6.1, 0.5, 3.6, 0.5)
    f.labelled("Complete mailing address", "box10b", 6.1, 4.3, 3.6, 0.5)
    f.labelled("11. Known bondholders, mortgagees and other security holders (full name)", "box11a", 6.8, 0.5,
               3.6, 0.5)
    f.labelled("Complete mailing address", "box11b", 6.8, 4.3, 3.6, 0.5)
    f.checks(7.45, 0.5, 0, [("box11c", "None")])

    f.page("Items 12 to 17: tax status, circulation and publication of the statement")
    f.text(0.5, 0.95, "12. Tax status (for completion by nonprofit organizations authorized to mail at nonprofit prices)", 6)
    f.checks(1.02, 0.5, 2.6, [("box12a", "Has not changed during preceding 12 months"),
                              ("box12b", "Has changed during preceding 12 months")])
    f.labelled("13. Publication title", "box13", 1.45, 0.5, 3.6)
    f.labelled("14. Issue date for circulation data below", "box14", 1.45, 4.3, 1.6)
    f.labelled("15. Extent and nature of circulation", "box15", 1.9, 0.5, 3.6)
    y = 2.25
    f.box(0.5, y, 7.4, 0.3, shade=True)
    f.text(4.85, y + 0.12, "Average no. copies each issue", 5.5, anchor="middle")
    f.text(4.85, y + 0.24, "during preceding 12 months", 5.5, anchor="middle")
    f.text(6.45, y + 0.12, "No. copies of single issue", 5.5, anchor="middle")
    f.text(6.45, y + 0.24, "published nearest to filing date", 5.5, anchor="middle")
    y += 0.4
    rows = [("a", "Total number of copies (net press run)", "lnacol"),
            ("b(1)", "Paid or requested outside-county mail subscriptions", "lnb1col"),
            ("b(2)", "Paid or requested in-county mail subscriptions", "lnb2col"),
            ("b(3)", "Sales through dealers, carriers, street vendors, counter sales", "lnb3col"),
            ("b(4)", "Paid or requested distribution by other classes of mail", "lnb4col"),
            ("c", "Total paid or requested distribution (sum of 15b)", None),
            ("d(1)", "Free or nominal rate outside-county copies", "lnd1col"),
            ("d(2)", "Free or nominal rate in-county copies", "lnd2col"),
            ("d(3)", "Free or nominal rate copies mailed at other classes", "lnd3col"),
            ("d(4)", "Free or nominal rate distribution outside the mail", "lnd4col"),
            ("e", "Total free or nominal rate distribution (sum of 15d)", None),
            ("f", "Total distribution (sum of 15c and 15e)", None),
            ("g", "Copies not distributed", "lngcol"),
            ("h", "Total (sum of 15f and 15g)", None),
            ("i", "Percent paid or requested (15c divided by 15f times 100)", None)]
    sums = {"c": "{0}b1{1}+{0}b2{1}+{0}b3{1}+{0}b4{1}", "e": "{0}d1{1}+{0}d2{1}+{0}d3{1}+{0}d4{1}",
            "f": "{0}c{1}+{0}e{1}", "h": "{0}f{1}+{0}g{1}"}
    for label, caption, name in rows:
        f.text(COL_LINE + 0.02, y + 0.11, label, 6.5, bold=True)
        f.text(COL_DESC, y + 0.11, caption, 6)
        for col, left in (("1", 4.2), ("2", 5.8)):
            if name:
                f.field(name + col, y, left, 1.3, 0.13)
            elif label in sums:
                f.field("ln%s%s" % (label, "col" + col), y, left, 1.3, 0.13,
                        value="=@ROUND(" + sums[label].format("ln", "col" + col) + ",0)")
            else:
                f.field("lnicol" + col, y, left, 1.3, 0.13,
                        value="=@ROUND(@IF(lnfcol{0},lnccol{0}*100/@MAX(lnfcol{0},1)),2)".format(col))
        y += 0.2
    y += 0.15
    f.text(0.5, y, "16. Electronic copy circulation", 6)
    flag_box(f, "tciecn", y + 0.07, 0.5, "The publication counts electronic copies")
    y += 0.3
    f.text(COL_DESC, y + 0.11, "a. Paid electronic copies", 6)
    f.field("pg3lnacol1", y, 4.2, 1.3, 0.13)
    f.field("pg3lnacol2", y, 5.8, 1.3, 0.13)
    y += 0.25
    f.checks(y, 0.5, 0, [("box16e", "I certify that 50% of all my distributed copies (electronic and print) are paid "
                                    "above a nominal price")])
    y += 0.4
    f.text(0.5, y, "17. Publication of statement of ownership", 6)
    f.checks(y + 0.07, 0.5, 0, [("box16a", "The statement will be printed in the issue of this publication dated")])
    f.field("box16b", y + 0.05, 4.6, 1.4, 0.15)
    f.checks(y + 0.3, 0.5, 0, [("box16c", "Publication not required")])
    return f


if __name__ == "__main__":
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    form_3541().write(os.path.join(target, "USPS_3541"))
    form_3541_jul2026().write(os.path.join(target, "USPS_3541_jul2026"))
    form_3600().write(os.path.join(target, "USPS_3600"))
    form_8125().write(os.path.join(target, "USPS_8125"))
    form_3526().write(os.path.join(target, "USPS_3526a"))
    for kind in ("R", "N"):
        form_3602(kind, False).write(os.path.join(target, "USPS_3602%s" % kind.lower()))
        form_3602(kind, True).write(os.path.join(target, "USPS_3602%s_jul2026" % kind.lower()))
