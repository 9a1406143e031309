/*
 * Turns a label's address and presort fields into output: composeLines appends printed lines,
 * while the record builders return text for a label file. The setters just store values, so a
 * label must be filled before either is called. LB2 and LB2X share lb2Head, the records take their
 * break marks from breakMarker, and fitText supplies the fixed column widths. With automation on,
 * a non-empty tracking code replaces the PLANET or POSTNET line at the top by an Intelligent Mail
 * line at the end.
 */
#include "printengine/jobs/PostalLabel.h"

#include "printengine/core/IntelligentMailBarcode.h"

#include <cstdio>

std::string fitText(const std::string& base, const std::string& tail, size_t width)
{
    // Also keeps the unsigned subtraction below from wrapping round to a huge size.
    if (tail.size() >= width)
        return tail;
    std::string fitted = base;
    // Width 6 and tail "X": "ABC" becomes "ABC  X", and "ABCDEFG" is cut to "ABCDEX".
    fitted.resize(width - tail.size(), ' ');
    return fitted + tail;
}

namespace {
// A line of an LB2 record: 44 characters and a blank.
std::string lb2Line(const std::string& text) { return fitText(text, " ", 45) + "\n"; }

}  // namespace

std::string csvRow(std::initializer_list<std::string> fields)
{
    std::string row;
    for (const std::string& field : fields) {
        // An empty row means the first field: even an empty field leaves its two quotes behind, so
        // later fields get their comma.
        row += row.empty() ? "\"" : ",\"";
        for (char c : field) {
            if (c == '"')
                row += '"';
            row += c;
        }
        row += '"';
    }
    return row;
}

void PostalLabel::setBreak(const std::string& text, bool wide, bool replaceWithBundle)
{
    hasBreak_ = true;
    wideBreak_ = wide;
    // setReplaceBreakWithBundle writes the same flag, so the later of the two calls wins.
    replaceBreakWithBundle_ = replaceWithBundle;
    // Once a break is set its text is never empty, which lets breakMarker read empty text as "no
    // break".
    breakText_ = text.empty() ? "#" : text;
}

void PostalLabel::setTrackingParts(const std::string& barcodeId, const std::string& serviceType,
                                   const std::string& mailerId, const std::string& serial)
{
    trackingCode_ = barcodeId + serviceType + mailerId + serial;
}

std::string PostalLabel::zipPlus4() const { return plus4_.empty() ? zip5_ : zip5_ + "-" + plus4_; }

std::string PostalLabel::intelligentMailBars() const
{
    if (trackingCode_.empty() || postnet_.empty())
        return {};
    char bars[IntelligentMailBarCount + 1] = {};
    if (encodeIntelligentMailBars(trackingCode_.c_str(), postnet_.c_str(), bars) != ImbOk)
        return {};
    return std::string(bars, IntelligentMailBarCount);
}

std::string PostalLabel::breakMarker(int level) const
{
    const std::string& k = breakText_;
    if (k.empty())
        return {};
    // The first character picks the kind. "@@" gives "##", "**" and "@@" for levels 0, 1 and 2;
    // "**" gives "##", "**" and nothing; other text such as "A1" shows as it stands at level 0
    // alone.
    const char kind = k[0] == '*' || k[0] == '@' ? k[0] : '#';
    if (level == 0)
        return kind == '#' ? k : std::string(k.size(), '#');
    if (level == 1)
        return kind == '*' ? k : kind == '@' ? std::string(k.size(), '*') : std::string();
    return kind == '@' ? k : std::string();
}

bool PostalLabel::hasBarcode() const
{
    return (imbLineNumber() != 0 || postnetLineNumber() != 0) && zip5_.size() == 5 && plus4_.size() == 4 && dp_.size() == 2;
}

void PostalLabel::composeLines(bool topBarCode)
{
    reserveLines(10);
    // PLANET goes before POSTNET, so at most one of them opens the label, and neither does when
    // there is a tracking code.
    if (automation_ && !planet_.empty() && trackingCode_.empty()) {
        addLine(planet_);
        markPlanetLine();
    } else if (automation_ && topBarCode && !postnet_.empty() && trackingCode_.empty()) {
        addLine(postnet_);
        markPostnetLine();
    }
    addLine(oel_);
    addLine(key_);
    // The route ends in column 34; a long name is cut to make room for it.
    addLine(carrt_.empty() ? name_ : fitText(name_, carrt_, 34));
    if (!name2_.empty())
        addLine(name2_);

    std::string g = address_;
    // A list id forces the wide form. Narrow puts a "#" in column 35, before the list text is
    // fitted; wide ends the list text in column 38 and then puts the "#" in column 40.
    const bool wide = wideBreak_ || !listId_.empty();
    if (hasBreak_ && !wide)
        g = fitText(g, breakText_, breakText_.size() + 34);
    if (!listId_.empty() || !listSection_.empty()) {
        const std::string list = listId_ + (!listId_.empty() && !listSection_.empty() ? "." : "") + listSection_;
        g = fitText(g, list, 38);
    }
    if (hasBreak_ && wide)
        g = fitText(g, breakText_, 40);
    addLine(g);

    if (!address2_.empty())
        addLine(address2_);
    addLine(cityLine());
    if (automation_ && !trackingCode_.empty()) {
        addLine(trackingCode_ + postnet_);
        markIMbLine();
        unmarkPlanetAndPostnetLines();
    } else if (!country_.empty()) {
        addLine(country_);
    }
}

// ---- records -----------------------------------------------------------------

std::string PostalLabel::cityLine() const { return city_ + " " + state_ + " " + zipPlus4(); }

std::string PostalLabel::keyLine() const
{
    // The key line shows a fixed "###" whatever the length of the break text.
    const std::string m0 = breakMarker(0).empty() ? "" : "###";
    const std::string m1 = breakMarker(1).empty() ? "" : "###";
    return subscriber_ + " " + (expires_.empty() ? "n/a" : expires_) + " " + (sack_.empty() ? "" : "S" + sack_) + " " +
           (package_.empty() ? "" : "P" + package_) + " " + m0 + " " + m1;
}

bool PostalLabel::isEmptyRecord() const
{
    return subscriber_.empty() && name_.empty() && address_.empty() && city_.empty() && zipPlus4().empty();
}

std::string PostalLabel::csvRecord() const
{
    // Columns are told by position, so the order is fixed and the literal empty field holds its
    // place. Unlike the other records, this one is built for an empty label too.
    return csvRow({
        oel_, key_, name_, name2_, address_, address2_, city_, state_, zipPlus4(), expires_, country_,
        replaceBreakWithBundle_ ? package_ : breakMarker(0), cityLine(), subscriber_, sequence_, travel_, package_,
        sack_, extra_, carrt_, zip5_, plus4_, dp_, automation_ ? "Y" : "N", postnet_, "", breakMarker(1),
        breakMarker(2), listId_, trackingCode_, incounty_, countycode_, section_, requested_, rotate_,
        intelligentMailBars(), !trackingCode_.empty() && !postnet_.empty() ? trackingCode_ + postnet_ : ""});
}

std::string PostalLabel::lb2Head(int recordNumber) const
{
    std::string lines[5] = {name_, name2_, address_, address2_, cityLine()};
    // Closes gaps by pulling up the next filled line: name, "", address, "", city becomes name,
    // address, city, "", "". The city line holds two blanks even without data, so it counts as
    // filled.
    for (int i = 0; i < 4; ++i) {
        if (!lines[i].empty())
            continue;
        for (int j = i + 1; j < 5; ++j) {
            if (lines[j].empty())
                continue;
            lines[i].swap(lines[j]);
            break;
        }
    }
    char number[24];
    // Six digits are a minimum: 42 gives "000042", while 1234567 keeps its seven digits.
    std::snprintf(number, sizeof number, "%06d", recordNumber);
    const bool marked = !breakMarker(0).empty() || !breakMarker(1).empty();
    std::string record = std::string(number) + "\n" + "00000      \n" + (marked ? "1\n" : "0\n") + "0000\n";
    record += lb2Line(oel_) + lb2Line(keyLine()) + lb2Line(lines[0]);
    // The second line is padded to 37 characters, so the section starts in column 38 and lb2Line
    // keeps seven characters of it.
    record += lb2Line(fitText(lines[1], " ", 37) + section_);
    record += lb2Line(lines[2]) + lb2Line(lines[3]) + lb2Line(lines[4]);
    for (int i = 0; i < 3; ++i)
        record += std::string(45, ' ') + "\n";
    return record;
}

std::string PostalLabel::lb2Record(int recordNumber) const
{
    if (isEmptyRecord())
        return {};
    return lb2Head(recordNumber) + intelligentMailBars() + "\n" + std::string(20, ' ') + "\n";
}

std::string PostalLabel::lb2xRecord(int recordNumber) const
{
    return isEmptyRecord() ? std::string() : lb2Head(recordNumber);
}

std::string PostalLabel::js2Record() const
{
    if (isEmptyRecord())
        return {};
    const char f0 = breakMarker(0).empty() ? '0' : '1';
    const char f1 = breakMarker(1).empty() ? '0' : '1';
    char control[64];
    // JS2 takes the number stored by setRecordNumber, where the LB2 forms get theirs as an
    // argument.
    std::snprintf(control, sizeof control, "%c0%09d          %c0%c00%c0            ", '\x1E', recordNumber_, f0, f1, f0);
    const std::string group(1, '\x1D');
    std::string record = std::string(control) + group;
    // Empty fields still get their separator, so a reader can count positions.
    for (const std::string& field :
         {intelligentMailBars(), oel_, keyLine().substr(0, 40), name_, name2_, address_, address2_, cityLine()})
        record += field + group;
    return record;
}
