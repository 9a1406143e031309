/*
 * Counts subscribers by a row kind and a column kind and turns the counts into the printed lines
 * of the totals report. GatherTotalsCrossTabs asks for the choice, builds one grouped query from
 * the kind tables, reads its rows as keys with counts and walks them through TTotalsWriter. The
 * writer sums neighbouring rows of equal key, so the query must order by the key columns; its
 * calls run WriteHeadings, Add for each row, then Finish. "Pay Type by Zip" has its own line
 * layout, sub-totals and page filling. The finished lines go to the engine's FormDataLines.
 */
#include "reports/gather/totals/TotalsCrossTabs.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/run/GatherAnswers.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/select/SelectionSql.h"
#include "session/list/TPdmList.h"

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

namespace {

// The position is the row kind, so the order must match kRowTable and the numbered cases in
// TTotalsWriter::Label.
const char* const kRowCaptions[kRowKinds] = {
    "NP Status", "NP Delivery", "NP Route", "NP Rate", "NP Pay Type", "SHOPPER Status", "SHOPPER Delivery",
    "SHOPPER Route", "Zip (5 digit)", "PO Route", "In County", "Address Codes", "Audit Zone", "Country", "State",
    "Notice Count", "Notice Type", "Stop Date", "Restart Date", "Expire Date", "Firm Count", "Stopped",
    "User Defined Field 1", "User Defined Field 2", "User Defined Field 3", "User Defined Field 4",
    "User Defined Field 5", "User Defined Field 6", "User Defined Field 7", "User Defined Field 8", "State City",
    "State County", "Pay Type by Zip"};

// Runs parallel to kColumnFields and to the column numbers in TotalsHeadingText and RowCounts; a
// kind added here has to be added in all of them.
const char* const kColumnCaptions[kColumnKinds] = {
    "NONE", "NP Status", "NP Delivery", "Shopper Status", "Shopper Delivery", "In County", "User Def Field 1",
    "User Def Field 2", "User Def Field 3", "User Def Field 4", "User Def Field 5", "User Def Field 6",
    "User Def Field 7", "User Def Field 8"};

const char* const kDateCaptions[3] = {"Day Month Year", "Month Year", "Year"};

// How a row kind's key is made from its column(s).
enum class TKeyForm { Decimal, Text, Zip5, Date, NpDelivery, StateCity, StateCounty, PayTypeZip };

// Says what to group by for a row kind. First is selected as K1 and Second, when there is one, as
// K2; Form tells BuildTotalsKey how to join them into a key.
struct TRowKind {
    TKeyForm Form;
    const char* First;   // the grouped column (or expression)
    const char* Second;  // a second one, or null
};

// Indexed by row kind. S.SORT_KEY, the address code entry, exists just in the query that joins
// TBL_SORT under the alias S. The ZIP entry groups by the whole column and is cut to five
// characters later, so ZIP+4 values of one ZIP arrive as neighbours and are summed by the writer.
const TRowKind kRowTable[kRowKinds] = {
    {TKeyForm::Decimal, "NP_STATUS_ID", nullptr},
    {TKeyForm::NpDelivery, "NP_DELIVERED_BY_ID", "E_DELIVERY_TYPE_ID"},
    {TKeyForm::Decimal, "NP_CARRIER_ID", nullptr},
    {TKeyForm::Decimal, "RATE_ID", nullptr},
    {TKeyForm::Decimal, "NP_PAY_TYPE_ID", nullptr},
    {TKeyForm::Decimal, "SHOPPER_STATUS_ID", nullptr},
    {TKeyForm::Decimal, "SHOPPER_DELIVERED_BY_ID", nullptr},
    {TKeyForm::Decimal, "SHOPPER_CARRIER_ID", nullptr},
    {TKeyForm::Zip5, "ZIP", nullptr},
    {TKeyForm::Text, "CARRT", nullptr},
    {TKeyForm::Text, "INCOUNTY_FLAG", nullptr},
    {TKeyForm::Text, "S.SORT_KEY", nullptr},
    {TKeyForm::Decimal, "ABC_ZONE_CODE", nullptr},
    {TKeyForm::Text, "COUNTRY", nullptr},
    {TKeyForm::Text, "STATE", nullptr},
    {TKeyForm::Decimal, "NOTICE_COUNT", nullptr},
    {TKeyForm::Decimal, "NOTICE_TYPE_ID", nullptr},
    {TKeyForm::Date, "STOP_DATE", nullptr},
    {TKeyForm::Date, "START_DATE", nullptr},
    {TKeyForm::Date, "RENEWAL_DATE", nullptr},
    {TKeyForm::Decimal, "FIRM_COUNT", nullptr},
    {TKeyForm::Text, "STOP_FLAG", nullptr},
    {TKeyForm::Text, "USER_DEFINED_1", nullptr},
    {TKeyForm::Text, "USER_DEFINED_2", nullptr},
    {TKeyForm::Text, "USER_DEFINED_3", nullptr},
    {TKeyForm::Text, "USER_DEFINED_4", nullptr},
    {TKeyForm::Text, "USER_DEFINED_5", nullptr},
    {TKeyForm::Text, "USER_DEFINED_6", nullptr},
    {TKeyForm::Text, "USER_DEFINED_7", nullptr},
    {TKeyForm::Text, "USER_DEFINED_8", nullptr},
    {TKeyForm::StateCity, "STATE", "CITY"},
    {TKeyForm::StateCounty, "STATE", "COUNTY_CODE"},
    {TKeyForm::PayTypeZip, "SUBSTRING(ZIP FROM 1 FOR 5)", "CARRT"},
};

// The counted column of each column kind.
const char* const kColumnFields[kColumnKinds] = {
    nullptr, "NP_STATUS_ID", "NP_DELIVERED_BY_ID", "SHOPPER_STATUS_ID", "SHOPPER_DELIVERED_BY_ID", "INCOUNTY_FLAG",
    "USER_DEFINED_1", "USER_DEFINED_2", "USER_DEFINED_3", "USER_DEFINED_4", "USER_DEFINED_5", "USER_DEFINED_6",
    "USER_DEFINED_7", "USER_DEFINED_8"};

// WriteGroup recognises the total by the stars and the word in this key, so the two texts must
// change together.
const char* const kTotalKey = "  ****** Total";

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Blanks appended to the width, or the text cut to it.
std::string Fit(std::string text, std::size_t width)
{
    // Cuts as well as pads, which keeps the columns in line when a label is too long.
    text.resize(width, ' ');
    return text;
}

std::string CountField(std::int64_t count)
{
    char text[32];
    // Six is a minimum width: a count of seven digits is written whole and pushes the rest of its
    // line to the right.
    std::snprintf(text, sizeof text, "%6lld", static_cast<long long>(count));
    return text;
}

std::string AtLeastDigits(std::int64_t value, int width)
{
    char text[32];
    // Fills with zeros in front, so 7 in width 3 becomes 007 and keys built from it can be cut at
    // fixed positions.
    std::snprintf(text, sizeof text, "%0*lld", width, static_cast<long long>(value));
    return text;
}

// A key's number, or false when it holds none.
bool KeyNumber(const std::string& text, int& value)
{
    // Blanks are trimmed first, so the address code key " 1" reads as 1. At most nine digits are
    // taken because 999999999 still fits an int; a sign or a letter, as in "NULL", makes the key
    // no number.
    const std::string digits = Trim(text);
    if (digits.empty() || digits.size() > 9 || !IsAllDigits(digits))
        return false;
    value = std::stoi(digits);
    return true;
}

std::string Pick(const std::string& key, std::size_t first, const std::map<std::string, const char*>& labels)
{
    // Looks up just the leading characters of the key. A key without an entry gives an empty
    // label, and its counts are still printed.
    const auto it = labels.find(key.substr(0, first));
    return it == labels.end() ? "" : it->second;
}

// Indexed by pay type less one: type 9 is "Gift".
const char* const kPayTypes[10] = {"Office",   "Carrier",    "Comp",     "Sample", "Requester",
                                   "Exchange", "Advertiser", "Ad Proof", "Gift",   "Extra"};

// Indexed by electronic delivery type less five, for types 5 to 20.
const char* const kElectronicKinds[16] = {"None",       "All",        "Web",
                                          "Email",      "Mobile",     "Other",
                                          "Web+Email",  "Web+Mobile", "Web+Other",
                                          "Web+Email+Mobile", "Web+Email+Other", "Web+Mobile+Other",
                                          "Email+Mobile", "Email+Other", "Email+Mobile+Other",
                                          "Mobile+Other"};

// Reads the six digit key made by BuildTotalsKey: three for the delivery method, three for the
// electronic type. 001000 is "Mail"; 004014 is method 4 with type 14, entry 9, "Web+Email+Mobile";
// 004000 falls below type 5 and stays blank.
std::string NpDeliveryLabel(const std::string& key)
{
    int by = 0, type = 0;
    // The length test comes first, so the four character key "NULL" leaves here with a blank
    // label.
    if (key.size() < 6 || !KeyNumber(key.substr(0, 3), by))
        return "";
    if (by >= 1 && by <= 3)
        return by == 1 ? "Mail" : by == 2 ? "Carrier" : "Office";
    if (by == 4 && KeyNumber(key.substr(3, 3), type) && type >= 5 && type <= 20)
        return kElectronicKinds[type - 5];
    return "";
}

}  // namespace

// A kind outside the table gives an empty caption rather than a read past its end.
const char* TotalsRowCaption(int rowKind) { return rowKind >= 0 && rowKind < kRowKinds ? kRowCaptions[rowKind] : ""; }
const char* TotalsColumnCaption(int columnKind)
{
    return columnKind >= 0 && columnKind < kColumnKinds ? kColumnCaptions[columnKind] : "";
}
const char* TotalsDateDefinitionCaption(int dateDefinition)
{
    return dateDefinition >= 0 && dateDefinition < 3 ? kDateCaptions[dateDefinition] : "";
}

// Gives the column heading as one long text that WriteHeadings cuts up. Its blanks match the
// widths in GroupLine: for "Pay Type by Zip", 42 blanks and twelve cells of nine make 150, and the
// word "Office" ends above the last digit of the first count.
std::string TotalsHeadingText(int rowKind, int columnKind)
{
    if (rowKind == kRowPayTypeByZip) {
        std::string text = Blanks(42);
        for (const char* cell : {"   Office", "  Carrier", "     Comp", "   Sample", "  Reqster", "  Exchnge",
                                 "  Advrtsr", "   Ad Prf", "     Gift", "         ", "         ", "    Total"})
            text += cell;
        return text;
    }
    const std::string total = "Total" + Blanks(8);
    switch (columnKind) {
    case 0: return Blanks(19) + "Count" + Blanks(56);
    case 1: return Blanks(19) + "Active" + Blanks(6) + "Expired" + Blanks(5) + "Inactive" + Blanks(16) + total;
    case 2:
        return Blanks(21) + "Mail" + Blanks(5) + "Carrier" + Blanks(6) + "Office" + Blanks(2) + "Electronic" +
               Blanks(6) + total;
    case 3: return Blanks(19) + "Active" + Blanks(6) + "Inactive" + Blanks(28) + total;
    case 4: return Blanks(21) + "Mail" + Blanks(5) + "Carrier" + Blanks(8) + "None" + Blanks(18) + total;
    default: return Blanks(19) + "No" + Blanks(10) + "Yes" + Blanks(9) + "Unknown" + Blanks(20) + total;
    }
}

// The layout is settled here once; headings, groups and the closing lines all follow
// payTypeByZip_.
TTotalsWriter::TTotalsWriter(const TTotalsChoice& choice, TTotalsNames names)
    : choice_(choice), names_(std::move(names)), payTypeByZip_(choice.RowKind == kRowPayTypeByZip)
{
}

void TTotalsWriter::WriteHeadings()
{
    Lines.push_back(payTypeByZip_ ? Fit(choice_.RowCaption, 20)
                                  : Fit(choice_.RowCaption, 20) + " X " + choice_.ColumnCaption);
    Lines.push_back(" ");
    const std::string heading = TotalsHeadingText(choice_.RowKind, choice_.ColumnKind);
    // The heading is cut into four pieces of 40, so 150 characters give 40, 40, 40 and 30. Where
    // the text has run out an empty line is still added, so the groups start at the seventh line
    // in every layout.
    for (std::size_t from = 0; from < 160; from += 40)
        Lines.push_back(from < heading.size() ? heading.substr(from, 40) : "");
}

// Collects the counts of neighbouring rows with the same key and writes a group when the key
// changes. Keys 1, 1, 2 give one line for key 1 with both rows summed, while key 2 stays open
// until Finish. Rows out of key order would give the same key several lines.
void TTotalsWriter::Add(const std::string& key, const TTotalsCounts& counts)
{
    // The first row has no finished group before it, so its key is taken over without writing
    // anything.
    if (!started_) {
        started_ = true;
        previousKey_ = key;
    }
    if (key != previousKey_) {
        // The group is written before it is added to the ZIP sub-totals. Writing may first print
        // and clear the sub-totals of the ZIP before; adding earlier would count this group under
        // the wrong ZIP.
        WriteGroup(previousKey_, group_);
        for (std::size_t i = 0; i < group_.size(); ++i) {
            grand_[i] += group_[i];
            zipSubTotals_[i] += group_[i];
        }
        group_ = {};
        previousKey_ = key;
    }
    for (std::size_t i = 0; i < counts.size(); ++i)
        group_[i] += counts[i];
}

// Closes the group that Add left open and writes the end lines. It is called once, after the last
// row; with no rows at all it writes the starting key with zeros.
void TTotalsWriter::Finish()
{
    WriteGroup(previousKey_, group_);
    for (std::size_t i = 0; i < group_.size(); ++i)
        zipSubTotals_[i] += group_[i];
    // A sub-total is otherwise printed when the next ZIP begins, and the last ZIP has no next one.
    if (payTypeByZip_) {
        Lines.push_back(GroupLine(Fit(Blanks(22) + "Sub Total", 45), zipSubTotals_));
        ++pageLines_;
    } else {
        Lines.push_back(" ");
        Lines.push_back(Blanks(19) + "------      ------      ------      ------      ------");
    }
    Lines.push_back(" ");
    // The last group was not added to grand_, so the total is that group plus all the earlier
    // ones.
    TTotalsCounts totals = group_;
    for (std::size_t i = 0; i < totals.size(); ++i)
        totals[i] += grand_[i];
    WriteGroup(kTotalKey, totals);
}

// The ordinary layout prints five counts, zeros included, in 73 characters. "Pay Type by Zip"
// prints ten counts and a total in 150 and leaves blanks for counts below one.
std::string TTotalsWriter::GroupLine(const std::string& label, const TTotalsCounts& counts) const
{
    if (!payTypeByZip_) {
        std::string line = Fit(label, 19);
        for (int i = 0; i < 5; ++i)
            line += (i ? Blanks(6) : "") + CountField(counts[static_cast<std::size_t>(i)]);
        return line;
    }
    std::string line = Fit(label, 45);
    for (int i = 0; i < 10; ++i) {
        const std::int32_t count = counts[static_cast<std::size_t>(i)];
        line += (count < 1 ? Blanks(6) : CountField(count)) + Blanks(3);
    }
    // Entry 10 holds the total, which also includes records whose pay type has no column of its
    // own.
    return line + Blanks(9) + (counts[10] < 1 ? Blanks(6) : CountField(counts[10]));
}

// Turns a key into the text shown in front of its counts. Coded kinds are looked up, rates and
// address codes come from the names handed to the writer, and kinds such as state or date show the
// key itself.
std::string TTotalsWriter::Label(const std::string& key) const
{
    int number = 0;
    switch (choice_.RowKind) {
    case 0: return Pick(key, 1, {{"1", "Active"}, {"2", "Expired"}, {"3", "Inactive"}});
    case kRowNpDelivery: return NpDeliveryLabel(key);
    case kRowNpRate: return KeyNumber(key, number) && names_.RateName ? names_.RateName(number) : "";
    case 4: return KeyNumber(key, number) && number >= 1 && number <= 10 ? kPayTypes[number - 1] : "";
    case 5: return Pick(key, 1, {{"1", "Active"}, {"2", "Inactive"}});
    case 6: return Pick(key, 1, {{"1", "Mail"}, {"2", "Carrier"}, {"3", "None"}});
    case 10:
    case 21: return Pick(key, 1, {{"F", "No"}, {"T", "Yes"}});
    case kRowAddressCodes:
        if (key.find("****") != std::string::npos)
            return key;
        // A name callback that was not supplied gives a blank label; the counts are unaffected.
        return KeyNumber(key, number) && names_.AddressCodeName ? names_.AddressCodeName(number).substr(0, 20) : "";
    case 16: return Pick(key, 1, {{"1", "Renew"}, {"2", "New"}});
    case kRowStateCounty:
        if (key == "NULL")
            return "Unkown";
        // The key holds state and county without a gap: IL113 is shown as IL, 113 and then the
        // county's name.
        return key.substr(0, 2) + " " + key.substr(2, 3) + " " +
               (names_.CountyName ? Trim(names_.CountyName(key)) : std::string());
    default: return key;
    }
}

// The label of a ZIP's first line, with the city in front; its later lines leave those 22
// characters blank. A null ZIP has no city to look up and shows "NULL" in the city's place.
std::string TTotalsWriter::ZipLabel(const std::string& zip, const std::string& key) const
{
    if (zip == "NULL")
        return Fit("NULL", 20) + Blanks(22);
    const std::string city = names_.CityOfZip ? names_.CityOfZip(zip) : "";
    return Fit(city, 20) + Blanks(2) + key + Blanks(10);
}

void TTotalsWriter::WriteGroup(const std::string& key, const TTotalsCounts& counts)
{
    // A blank key gets no line of its own, but Add and Finish still put its counts into the total.
    if (Trim(key).empty())
        return;
    // Tested ahead of the layout, so the total line of "Pay Type by Zip" skips the ZIP, sub-total
    // and page handling.
    if ((key.find("****** Total") != std::string::npos)) {
        Lines.push_back(GroupLine(key, counts));
        return;
    }
    if (!payTypeByZip_) {
        Lines.push_back(GroupLine(Label(key), counts));
        return;
    }
    WritePayTypeGroup(key, counts);
}

// Writes one ZIP and route line. The order matters: first the sub-total of the ZIP before, then
// the page filling, then the line itself, so that a sub-total stays on the page of its groups.
void TTotalsWriter::WritePayTypeGroup(const std::string& key, const TTotalsCounts& counts)
{
    const std::string zip = key.substr(0, 5);
    std::string label;
    bool subTotalDue = false;
    if (!hasPreviousZip_ || zip != previousZip_) {
        // The very first ZIP has none before it, so no sub-total is due.
        subTotalDue = hasPreviousZip_;
        hasPreviousZip_ = true;
        previousZip_ = zip;
        label = ZipLabel(zip, key);
    } else {
        label = Blanks(22) + key + Blanks(10);
    }
    if (subTotalDue) {
        Lines.push_back(GroupLine(Fit(Blanks(22) + "Sub Total", 45), zipSubTotals_));
        Lines.push_back(" ");
        // Cleared at once, because Add puts the new ZIP's first group into these sums right after
        // this call.
        zipSubTotals_ = {};
        pageLines_ += 2;
    }
    // The count is at most 58 here, since a group adds one line and a sub-total with its blank
    // two. From 56 two blanks fill the page to 58; from 58 none are needed.
    if (pageLines_ > 55) {
        while (pageLines_ < 58) {
            Lines.push_back(" ");
            ++pageLines_;
        }
        pageLines_ = 0;
        // A ZIP that continues on a new page names its city again there.
        label = ZipLabel(previousZip_, key);
    }
    Lines.push_back(GroupLine(label, counts));
    ++pageLines_;
}

// The question that supplies the choice; true means go ahead. While it is empty, AskChoice treats
// the run as cancelled.
std::function<bool(TTotalsChoice&)> AskTotalsCrossTabs;

namespace {

// The key of one grouped row (fields K1, K2).
std::string BuildTotalsKey(TVxFBQuery& rows, const TRowKind& kind, int dateDefinition)
{
    // K1 decides first: a null there makes the whole key "NULL", whatever K2 holds.
    TVxFBField first = rows.FieldByName("K1");
    if (first.IsNull())
        return "NULL";
    switch (kind.Form) {
    case TKeyForm::Decimal: return std::to_string(first.AsInt64());
    case TKeyForm::Text: return first.AsString();
    // Brings every key to five characters, so 61701-1234 and 61701-5678 both become 61701 and are
    // summed together.
    case TKeyForm::Zip5: return Fit(first.AsString().substr(0, 5), 5);
    case TKeyForm::Date: {
        // The cuts below rely on a padded MM/DD/YYYY text: 07/15/2026 gives 07/2026 by month and
        // 2026 by year. The query sorts by the date itself, so the days of one month stay
        // neighbours.
        const std::string us = PadDateText(DateToStrUS(first.AsDateTime()));
        if (dateDefinition == 1)
            return us.substr(0, 2) + "/" + us.substr(6, 4);
        return dateDefinition == 2 ? us.substr(6, 4) : us;
    }
    case TKeyForm::NpDelivery: {
        const std::int64_t by = first.AsInt64();
        TVxFBField type = rows.FieldByName("K2");
        // An electronic subscriber without a type keys as type 0 (no label).
        return AtLeastDigits(by, 3) + (by == 4 && !type.IsNull() ? AtLeastDigits(type.AsInt64(), 3) : "000");
    }
    case TKeyForm::StateCity:
    case TKeyForm::StateCounty: {
        TVxFBField second = rows.FieldByName("K2");
        // A state without its city or county counts as unknown, together with the rows that have
        // no state.
        if (second.IsNull())
            return "NULL";
        return kind.Form == TKeyForm::StateCity ? first.AsString() + " " + second.AsString()
                                                : first.AsString() + AtLeastDigits(second.AsInt64(), 3);
    }
    case TKeyForm::PayTypeZip: {
        TVxFBField route = rows.FieldByName("K2");
        // A missing route becomes five blanks, so the line still has a key and the ZIP can be read
        // from its first five characters.
        return Fit(first.AsString(), 5) + " " + (route.IsNull() ? Blanks(5) : route.AsString());
    }
    }
    return "NULL";
}

// One grouped row's counts: N records of the column value C.
TTotalsCounts RowCounts(TVxFBQuery& rows, int rowKind, int columnKind)
{
    // Entries 0 to 3 are the columns and entry 4 the total in the ordinary layout; "Pay Type by
    // Zip" uses 0 to 9 for the pay types and 10 for the total.
    TTotalsCounts counts {};
    const std::int32_t n = static_cast<std::int32_t>(rows.FieldByName("N").AsInt64());
    if (rowKind == kRowPayTypeByZip) {
        TVxFBField payType = rows.FieldByName("C");
        // A null pay type, or one outside 1 to 10, has no column; its records are counted in the
        // total alone.
        const std::int64_t type = payType.IsNull() ? 0 : payType.AsInt64();
        if (type >= 1 && type <= 10)
            counts[static_cast<std::size_t>(type - 1)] += n;
        counts[10] += n;
        return counts;
    }
    if (columnKind == 0) {
        // With column NONE the first entry is the count itself, and the total entry stays zero.
        counts[0] = n;
        return counts;
    }
    // Set before the column is known, so a value that fits no column still appears in the row's
    // total.
    counts[4] = n;
    TVxFBField value = rows.FieldByName("C");
    int slot = -1;
    if (columnKind <= 4) {
        // The highest valid ID of each column kind: NP delivery goes up to 4, shopper status to 2.
        // Null and anything beyond the limit get no column.
        const int highest[] = {0, 3, 4, 2, 3};
        const std::int64_t v = value.IsNull() ? 0 : value.AsInt64();
        if (v >= 1 && v <= highest[columnKind])
            slot = static_cast<int>(v) - 1;
    } else {
        const std::string text = value.IsNull() ? "" : value.AsString();
        // The in-county column stores F and T, the user fields N and Y. A different or null value
        // is counted as unknown for user fields, while for in-county it shows in the total alone.
        const bool inCounty = columnKind == 5;
        if (text == (inCounty ? "F" : "N"))
            slot = 0;
        else if (text == (inCounty ? "T" : "Y"))
            slot = 1;
        else if (!inCounty)
            slot = 2;
    }
    if (slot >= 0)
        counts[static_cast<std::size_t>(slot)] = n;
    return counts;
}

// The grouped count query: key columns K1 (K2), the counted column C, N.
TVxLines CountQueryHead(int rowKind, int columnKind)
{
    // The kinds index the tables unchecked here; GatherTotalsCrossTabs has tested their ranges
    // before.
    const TRowKind& kind = kRowTable[rowKind];
    // "Pay Type by Zip" counts pay types in its columns, so the chosen column kind has no say.
    const char* column = rowKind == kRowPayTypeByZip ? "NP_PAY_TYPE_ID" : kColumnFields[columnKind];
    std::string head = std::string("Select ") + kind.First + " as K1, ";
    std::string group = std::string("Group by ") + kind.First;
    std::string order = std::string("Order by ") + kind.First;
    if (kind.Second) {
        head += std::string(kind.Second) + " as K2, ";
        group += std::string(", ") + kind.Second;
        order += std::string(", ") + kind.Second;
    }
    if (column) {
        head += std::string(column) + " as C, ";
        // The counted column is grouped but not ordered by, so the rows of one key may come in any
        // order of C; the writer sums them regardless.
        group += std::string(", ") + column;
    }
    head += "count(*) as N ";
    // Returned in two parts because the caller puts the FROM clause and the report's selection
    // between them.
    return {head, group + " " + order + " "};
}

// Rewrites the work table with one row per subscriber and address code
// (key " 1" .. "30"), numbered in subscriber and code order.
void SeedAddressCodeRows()
{
    TPdmList& list = GatherList();
    // Emptied first, since rows left by another report would be joined and counted as codes.
    TSortKeyWriter::EmptySortTable();
    TVxFBQuery update(list.dbcList, list.ibtList);
    update.SetSQL("Update TBL_ADDRESS set REPORT_SORT = NULL");
    update.ExecQuery();
    std::string codes;
    for (int n = 1; n <= 30; ++n) {
        char code[3];
        // Two characters with a leading blank make " 9" sort before "10" as text; the buffer holds
        // exactly those two and the terminator.
        std::snprintf(code, sizeof code, "%2d", n);
        codes += std::string(n > 1 ? " union all " : "") + "select ADDRESS_ID, '" + code +
                 "' as CODE from TBL_ADDRESS where ADDRESS_CODE_" + std::to_string(n) + " = 'T'";
    }
    TVxFBQuery seed(list.dbcList, list.ibtList);
    seed.SetSQL("insert into TBL_SORT (SORT_ID, RECORD_TYPE, AGENT_REC_ID, SORT_KEY) "
                "select row_number() over (order by ADDRESS_ID, CODE), 0, ADDRESS_ID, CODE from (" +
                codes + ")");
    seed.ExecQuery();
}

// Runs a query whose first column is an ID and whose second is its name. Rows with a null ID are
// skipped, a null name becomes empty, and for a repeated ID the first name read is kept.
std::map<int, std::string> ReadNames(const char* sql)
{
    std::map<int, std::string> names;
    TVxFBQuery query(GatherList().dbcList, GatherList().ibtList);
    query.SetSQL(sql);
    for (query.ExecQuery(); !query.Eof(); query.Next())
        if (!query.Fields(0).IsNull() && !names.count(query.Fields(0).AsInteger()))
            names[query.Fields(0).AsInteger()] = query.Fields(1).IsNull() ? "" : query.Fields(1).AsString();
    query.Close();
    return names;
}

// The names of a run: rates and address codes read once, the postal
// tables opened when a label first needs them.
struct TRunNames {
    // Owns what the label callbacks read. The callbacks made by Names hold this object's address,
    // so it must outlive the writer and must not be moved after they are made.
    std::map<int, std::string> Rates, AddressCodes;
    std::unique_ptr<TVxPostalSort> Postal;
    TVxPostalSort& Tables()
    {
        // Runs that print no city or county name do not open the postal tables.
        if (!Postal)
            Postal = std::make_unique<TVxPostalSort>();
        return *Postal;
    }
    TTotalsNames Names()
    {
        TTotalsNames names;
        names.RateName = [this](int id) { return Find(Rates, id); };
        names.AddressCodeName = [this](int id) { return Find(AddressCodes, id); };
        names.CityOfZip = [this](const std::string& zip) {
            std::string city;
            Tables().GetCityForZip(zip.c_str(), city);
            return city;
        };
        names.CountyName = [this](const std::string& key) { return Tables().GetCityName(key.c_str()); };
        return names;
    }
    static std::string Find(const std::map<int, std::string>& names, int id)
    {
        // An ID without a name gives an empty label instead of an error.
        const auto it = names.find(id);
        return it == names.end() ? "" : it->second;
    }
};

bool AskChoice(TTotalsChoice& choice)
{
    // Without a question to ask, the report ends like a cancelled one and says so in the log.
    if (AskTotalsCrossTabs)
        return AskTotalsCrossTabs(choice);
    LogGather("The totals dialog is not part of this run; the totals report is not printed");
    return false;
}

// Set before the question is asked, so a cancelled run leaves portrait pages too.
void SetPortraitPages()
{
    if (CurrentReport) {
        CurrentReport->WidePage = false;
        CurrentReport->LinesPerInch = 6;
        CurrentReport->LinesPerPage = 66;
        CurrentReport->CharactersPerInch = 10;
    }
}

void SetLandscapePages()
{
    using namespace ReportImageOffsets;
    if (CurrentReport) {
        CurrentReport->WidePage = true;
        CurrentReport->LinesPerInch = 8;
        CurrentReport->LinesPerPage = 70;
        CurrentReport->CharactersPerInch = 15;
    }
    // The report image gets the size separately from CurrentReport, and also when there is no
    // current report. Its 150 characters are the exact length of a "Pay Type by Zip" line.
    ReportImage[CharactersPerLine] = 150;
    ReportImage[LinesPerPage] = 70;
    ReportImage[BottomLine] = 65;
}

// A query row reduced to what the writer needs, so the walk no longer depends on the open query.
struct TGroupedRow {
    std::string Key;
    TTotalsCounts Counts;
};

std::vector<TGroupedRow> ReadGroupedRows(TVxFBQuery& rows, const TTotalsChoice& choice)
{
    const TRowKind& kind = kRowTable[choice.RowKind];
    std::vector<TGroupedRow> grouped;
    // All rows are read before any is written: the query can be closed early, and their number is
    // known for the progress display.
    for (rows.ExecQuery(); !rows.Eof(); rows.Next())
        grouped.push_back({BuildTotalsKey(rows, kind, choice.DateDefinition),
                           RowCounts(rows, choice.RowKind, choice.ColumnKind)});
    rows.Close();
    return grouped;
}

// Walks the grouped rows into the writer; false when the user stopped.
bool WalkCounts(const std::vector<TGroupedRow>& grouped, TTotalsWriter& writer)
{
    RaiseProgressMax(static_cast<std::int64_t>(grouped.size()));
    int walked = 0;
    for (const TGroupedRow& row : grouped) {
        // Progress is reported on every 25th row, whereas the cancel check below runs for each
        // one.
        if (++walked % 25 == 0)
            AddGatherProgress("Key " + std::to_string(walked));
        std::uint8_t answer = kGatherContinue;
        // A stop is noticed before the row is added, so the writer holds just the rows before it.
        if (!CheckGatherCancel(answer))
            return false;
        writer.Add(row.Key, row.Counts);
    }
    return true;
}

}  // namespace

void GatherTotalsCrossTabs(std::uint8_t& result)
{
    TPdmList& list = GatherList();
    GatherRun.RecordSource = 22;
    SetPortraitPages();
    TTotalsChoice choice;
    const bool confirmed = AskChoice(choice);
    // The hook may have filled in values before refusing. They are dropped because cleanUp looks
    // at the row kind to decide on landscape pages.
    if (!confirmed)
        choice = TTotalsChoice {};
    // Shared by the refused, failed and finished ways out: empties the two report queries, gives
    // the address data set its plain select back and sets the page form last.
    const auto cleanUp = [&] {
        list.Query("ibq_RFile1").Close();
        list.Query("ibq_RFile1").SetSQL("");
        list.Query("ibq_RFile2").Close();
        list.Query("ibq_RFile2").SetSQL("");
        list.DataSet("ridsAddress").SelectSQL = "Select * From TBL_ADDRESS";
        if (choice.RowKind == kRowPayTypeByZip)
            SetLandscapePages();
    };
    // The ranges are checked before the kinds are used as table indexes; a choice outside them
    // ends the run just as a cancel does.
    if (!confirmed || choice.RowKind < 0 || choice.RowKind >= kRowKinds || choice.ColumnKind < 0 ||
        choice.ColumnKind >= kColumnKinds) {
        result = kGatherNothing;
        cleanUp();
        return;
    }
    if (choice.RowKind == kRowPayTypeByZip)
        choice.ColumnKind = 0;

    // Declared ahead of the writer because the writer's callbacks point into it. Each name table
    // is read just for the row kind that shows it.
    TRunNames names;
    if (choice.RowKind == kRowNpRate)
        names.Rates = ReadNames("Select RATE_ID, RATE_NAME From TBL_RATE");
    if (choice.RowKind == kRowAddressCodes)
        names.AddressCodes = ReadNames("Select ADDRESS_CODE_ID, ADDRESS_CODE From TBL_ADDRESS_CODE");
    TTotalsWriter writer(choice, names.Names());
    writer.WriteHeadings();

    // The first part goes before FROM, the second, with grouping and order, after the selection.
    const TVxLines head = CountQueryHead(choice.RowKind, choice.ColumnKind);
    TVxFBQuery rows(list.dbcList, list.ibtList);
    bool selects = true;
    if (choice.RowKind == kRowAddressCodes) {
        // This row kind counts every subscriber, whatever the report selects.
        SeedAddressCodeRows();
        rows.SetSQL(JoinSelectLines({head[0], "From TBL_SORT S join TBL_ADDRESS on TBL_ADDRESS.ADDRESS_ID = S.AGENT_REC_ID ",
                                     head[1]}));
    } else {
        TVxLines text {head[0], "From TBL_ADDRESS "};
        // The selection lines must stand between FROM and GROUP BY, so the grouping is added after
        // them.
        if (BuildSelectionLines())
            text.insert(text.end(), Selection.Lines.begin(), Selection.Lines.end());
        text.push_back(head[1]);
        // False means that there is nothing to query: the read is skipped, and Finish alone writes
        // the starting group and a total of zeros.
        selects = PrepareSelectSql(rows, text, "TBL_ADDRESS");
    }
    try {
        const bool walked = !selects || WalkCounts(ReadGroupedRows(rows, choice), writer);
        // Runs after a stopped walk as well and closes the lines with the rows added so far; the
        // result then tells the caller that the run did not complete.
        writer.Finish();
        if (!walked)
            result = kGatherNothing;
    } catch (...) {
        // The queries are emptied before the error goes on to the caller, so a failed run does not
        // leave its SQL behind.
        cleanUp();
        throw;
    }
    // The lines are moved out, so the writer has none left and is not used after this point.
    if (GatherRun.Engine)
        GatherRun.Engine->FormDataLines = std::move(writer.Lines);
    cleanUp();
}
