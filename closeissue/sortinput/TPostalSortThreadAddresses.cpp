// The address side of a sort input: the status condition, the list passes
// over the sublists with their sort marks, and the address records with the
// dummy records of the sample and bundle routes (see TPostalSortThread.h).
#include "closeissue/sortinput/TPostalSortThread.h"

#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortInputText.h"
#include "closeissue/sortinput/TGroupedAddressUpdate.h"
#include "closeissue/sortinput/THeldSubscriberValues.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBSavepoint.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/VxSublistCondition.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

using namespace sortinput;

namespace {

// std::toupper is defined only for unsigned char values and EOF, hence the cast for bytes that a
// signed char would make negative.
std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Null and empty text look the same to the callers; where the difference matters they must ask the
// field itself.
std::string Text(TVxFBQuery& q, const char* column)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? std::string() : f.AsString();
}

// The caller chooses what null becomes: NP_STATUS_ID is read with -1, so that a missing status is
// not taken for a status 0.
int Number(TVxFBQuery& q, const char* column, int null = 0)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? null : f.AsInteger();
}

// A copy for the debug folder: one that cannot be written leaves the sort as it is.
void SaveLines(const std::string& file, const std::vector<std::string>& lines)
{
    try {
        SaveStringsToFile(lines, file);
    } catch (const std::exception&) {
    }
}

// The rows of a paid-flag table (rates, pay types) by their number.
std::map<int, bool> PaidFlags(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& select)
{
    std::map<int, bool> paid;
    TVxFBQuery q(db, tr);
    q.SetSQL(select);
    // The select must give the number first and the flag second. A null flag, or one other than
    // "T", counts as not paid.
    for (q.ExecQuery(); !q.Eof(); q.Next())
        paid[q.Fields(0).AsInteger()] = !q.Fields(1).IsNull() && q.Fields(1).AsString() == "T";
    return paid;
}

// The columns an address record is made of.
constexpr const char* kRecordColumns =
    "ADDRESS_ID, RATE_ID, ADDR1, ADDR2, ZIP, CITY, STATE, COUNTRY, COUNTY_CODE, DP_CODE, CARRT, CARRT_SEQ, LOT_NO, "
    "LOT_CODE, FIRM_COUNT, INCOUNTY_FLAG, ADDRESS_TYPE_ID, NAME_TYPE_ID, NAME_PREFIX, NAME_FIRST, NAME_LAST, NAME_SUFFIX, "
    "NAME_COMPANY, NAME2, NP_STATUS_ID, NP_PAY_TYPE_ID, SMART_SAMPLE, RENEWAL_DATE, REPORT_SORT";

struct TSublist {
    int id = 0;
    std::string name;
    std::string condition;
    int mailEntry = 0;
};

// The order decides which sublist a subscriber falls into, because the first one that matches
// wins. Descending flags put 'T' before 'F', so the sampling sublists come first, and among equals
// the lowest id goes ahead.
std::vector<TSublist> RunSublists(TVxFBDatabase& db, TVxFBTransaction& tr, bool shopperRun)
{
    std::vector<TSublist> sublists;
    TVxFBQuery q(db, tr);
    q.SetSQL(std::string("Select * From TBL_SUBLIST ") + (shopperRun ? "Where SHOPPER_FLAG = 'T' " : "Where ACTIVE_FLAG = 'T' ") +
             "Order by SAMPLING_FLAG DESC, SMART_SAMPLE DESC, SUBLIST_ID ASC");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        TSublist s;
        s.id = q.FieldByName("SUBLIST_ID").AsInteger();
        s.name = Text(q, "NAME");
        s.condition = Text(q, "WHERE_CLAUSE");
        s.mailEntry = Number(q, "MAIL_ENTRY_ID");
        sublists.push_back(s);
    }
    return sublists;
}

// The name of the address: its parts by name type.
std::string AddressName(TVxFBQuery& q)
{
    // Type 1 is built from the parts of a person's name and type 2 from prefix and company;
    // another or a missing type gives an empty name. Each null part is left out together with its
    // blank.
    const int type = Number(q, "NAME_TYPE_ID");
    std::string name;
    if (type == 1) {
        for (const char* part : {"NAME_PREFIX", "NAME_FIRST", "NAME_LAST"})
            if (!q.FieldByName(part).IsNull()) name += q.FieldByName(part).AsString() + " ";
        name += Text(q, "NAME_SUFFIX");
    } else if (type == 2) {
        if (!q.FieldByName("NAME_PREFIX").IsNull()) name = q.FieldByName("NAME_PREFIX").AsString() + " ";
        name += Text(q, "NAME_COMPANY");
    }
    return name;
}

// The second line is left out when the first names a PO box, or when the second does and the first
// is not empty. "12 Elm St" with "PO Box 7" gives "12 Elm St"; with an empty first line the result
// is "PO Box 7".
std::string AddressLine(const std::string& addr1, const std::string& addr2)
{
    const std::string a1 = Trim(addr1), a2 = Trim(addr2);
    const bool leaveOut = Upper(a1).find("PO BOX") != std::string::npos ||
                          (Upper(a2).find("PO BOX") != std::string::npos && !a1.empty());
    return NoControls(leaveOut ? a1 : a1 + a2).substr(0, 45);
}

// The record has four places for the count, and a minus sign takes one of them: 12 becomes "0012"
// and -5 becomes "-005".
std::string FirmCount(int count)
{
    if (count < 0) return "-" + Zeros(-count, 3).substr(0, 3);
    const std::string digits = std::to_string(count);
    return digits.size() >= 5 ? "0" + digits.substr(0, 3) : Zeros(count, 4);
}

std::string LotNumber(const std::string& lotNo)
{
    std::string text = ZeroLeft(lotNo, 4);
    for (char& c : text)
        if (c == ' ') c = '*';
    return text;
}

// County number and state form one code of five characters, so 7 and "TX" give "007TX". If either
// is null the whole code is blank, as half of it would name no county.
std::string County(TVxFBQuery& q)
{
    if (q.FieldByName("COUNTY_CODE").IsNull() || q.FieldByName("STATE").IsNull()) return std::string(5, ' ');
    return Pad(Zeros(q.FieldByName("COUNTY_CODE").AsInteger(), 3) + q.FieldByName("STATE").AsString(), 5);
}

}  // namespace

// The text is joined with other conditions by "and", so each variant keeps its own outer
// parentheses. A null STOP_FLAG makes the comparison unknown, which leaves the row out. Option 9
// differs from 2 in taking each NP_DELIVERED_BY_ID below 3 and not 1 alone.
std::string TPostalSortThread::StatusCondition(char option) const
{
    switch (option) {
    case '1': return "((SHOPPER_STATUS_ID = 1) AND (SHOPPER_DELIVERED_BY_ID = 1) AND (STOP_FLAG <> 'T'))";
    case '2': return "((NP_STATUS_ID = 1) AND (NP_DELIVERED_BY_ID = 1) AND (STOP_FLAG <> 'T'))";
    case '3':
        return "((((NP_STATUS_ID = 1) AND (NP_DELIVERED_BY_ID = 1)) OR ((SHOPPER_STATUS_ID = 1) AND "
               "(SHOPPER_DELIVERED_BY_ID = 1))) AND (STOP_FLAG <> 'T' ))";
    case '9': return "((NP_STATUS_ID = 1) AND (NP_DELIVERED_BY_ID < 3) AND (STOP_FLAG <> 'T'))";
    default:
        throw EVxException(std::string("The address select option \"") + option +
                           "\" of the postal sort is not one the close knows (1, 2, 3 or 9); the sort cannot choose its "
                           "addresses. Correct it in Configure List.");
    }
}

// The rate's delivery day matters only for options 2 and 3 of a daily publication. A null RATE_ID
// arrives here as 0.
bool TPostalSortThread::Included(char option, int rateId) const
{
    return option == '1' || option == '9' || !inserts::DailyPublication || inserts::RateDeliveredOnDay(rateId);
}

// The mark is a blank, the sublist in six digits, the route code and the ZIP code, with blanks
// between them. Sublist 12 with codes 045 and 000 gives " 000012 045 000", 15 characters, the
// width the address record keeps for it. The text must come out the same for the same input,
// because it is compared with the stored mark to see whether the row needs writing.
std::string TPostalSortThread::SortMark(const TPass& pass, const std::string& zip, const std::string& carrt) const
{
    const std::string zip5 = Pad(zip.substr(0, 5), 5);
    std::string route = NoControls(carrt);
    // In a ZIP listed in b001_, a four-character route that begins with B is looked up as B001, so
    // B014 there gets the code of B001.
    if (!b001_.empty() && route.size() == 4 && std::toupper(static_cast<unsigned char>(route[0])) == 'B' &&
        std::find(b001_.begin(), b001_.end(), zip5) != b001_.end())
        route = "B001";
    std::string routeCode = RouteCode(pass.codes, zip5, route);
    const std::string zipCode = ZipCode(pass.codes, zip5, pass.codes.allRouteFlag);
    // A route without a code of its own takes that of its ZIP.
    if (routeCode == "000") routeCode = zipCode;
    return " " + Zeros(pass.sublist, 6) + " " + routeCode + " " + zipCode;
}

// Each entry has the ZIP in its first five characters and the route in the four from offset 6.
// "12345 C001" asks for both the ZIP and the route; an entry with a blank route takes the whole
// ZIP.
std::string TPostalSortThread::SimpleSampleCondition() const
{
    std::string condition;
    for (const std::string& line : sampleList_) {
        const std::string zip = line.substr(0, 5);
        const std::string route = line.size() >= 10 ? line.substr(6, 4) : std::string();
        if (!condition.empty()) condition += " or ";
        condition += Trim(route).empty() ? "((zip like '" + zip + "%') )"
                                         : "((zip like '" + zip + "%') and (carrt = '" + route + "' ))";
    }
    // An empty list still needs a condition that is valid between parentheses; this one is met by
    // no numeric ZIP, so the sublist gets no subscriber.
    return condition.empty() ? "(zip  = 'Z')" : condition;
}

// The condition is only prepared here, not run. Checking each one alone lets the refusal name the
// sublist, which the joined select of WriteAddressRecords could not do.
void TPostalSortThread::CheckPassCondition(const TPass& pass, const std::string& name, char option)
{
    try {
        const std::string fault = SublistConditionFault(pass.condition);
        if (!fault.empty()) throw EVxSublistCondition(fault);
        TVxFBQuery q(db_, tr_);
        q.ParamCheck = false;  // a ":" of the user's text is no parameter of ours
        // The parentheses around the condition keep an "or" in it from reaching past the status
        // condition.
        q.SetSQL("select ADDRESS_ID from TBL_ADDRESS where " + StatusCondition(option) + " and (" + pass.condition + ")");
        q.Prepare();
        if (!q.IsPlainSelect()) throw EVxSublistCondition("The sublist condition does not make a plain select.");
    } catch (const EVxSublistCondition& e) {
        throw EVxSublistRefused("The condition of sublist " + std::to_string(pass.sublist) + " \"" + name +
                                "\" was refused: " + e.what());
    }
}

// Pass 0 is the whole list and pass p the sublist at p - 1, so passes_ ends up one longer than the
// sublists. WriteAddressRecords finds a subscriber's pass by this position, so no pass may be
// skipped or moved.
void TPostalSortThread::RunListPasses(char option, bool shopperRun, bool insertNames, bool newspaperRun)
{
    const std::vector<TSublist> sublists = RunSublists(db_, tr_, shopperRun);
    passes_.clear();
    const std::string base = "Select *\nFrom TBL_ADDRESS\nWhere " + StatusCondition(option) + "\nOrder by ADDRESS_ID";
    if (!DebugFolder.empty()) SaveLines(DebugFolder + "/seladrs.txt", {base});
    for (std::size_t pass = 0; pass <= sublists.size(); ++pass) {
        const TSublist* current = pass == 0 ? nullptr : &sublists[pass - 1];
        const int number = current ? current->id : 0;
        currentSublistName_ = current ? current->name : std::string();
        currentSublistEntry_ = current ? current->mailEntry : 0;
        WriteInsertNames(number, pass == 0, newspaperRun, insertNames);
        Progress("Process Addresses for Sub List " + std::to_string(number));
        std::string condition;
        if (current) {
            // A simple sample condition is not used as it stands: it is replaced by one built from
            // the entries sampleList_ has at this moment.
            condition = IsSimpleSampleCondition(current->condition) ? SimpleSampleCondition() : current->condition;
            if (!DebugFolder.empty())
                SaveLines(DebugFolder + "/sublistsql.txt",
                          {"Select *", "From TBL_ADDRESS", "Where " + StatusCondition(option) + " and (", condition, " )",
                           "Order by ADDRESS_ID"});
        }
        // The pass takes its own copy of codes_ here, after WriteInsertNames and before the
        // clearing below. Later changes to codes_ do not reach it.
        TPass& added = passes_.emplace_back(TPass {number, condition, codes_});
        if (current) CheckPassCondition(added, current->name, option);
        CodeSampleRoutes(number);
        codes_.hasRoutes = false;
        codes_.index.clear();
        Progress("Check for next sub list.");
        // The header belongs to the next sublist and so follows the work of this pass. Two
        // sublists make three passes, with headers after pass 0 and pass 1 and none after the
        // last.
        if (pass < sublists.size())
            WriteSublistHeader(sublists[pass].name, sublists[pass].id, highestCombination_, sublists[pass].mailEntry);
    }
}

// Needs the passes RunListPasses left, pass 0 included, and empties them when done. A single
// select gives each subscriber once with its pass number; the loop settles mark, flag and record
// from that row, and the database changes follow after the loop. The dummy records of the sample
// routes come last.
void TPostalSortThread::WriteAddressRecords(char option, bool periodicals, bool shopperRun)
{
    Progress("Put out addresses to the sort");
    // The heading goes to the mirror only; the engine gets the records through AddAddressLine and
    // needs no section line.
    mirror_.push_back("[ADDRESS RECORDS]");
    const std::map<int, bool> ratePaid = PaidFlags(db_, tr_, "select RATE_ID, PAID from TBL_RATE");
    const std::map<int, bool> payTypePaid = PaidFlags(db_, tr_, "select PAY_TYPE_ID, PAID from TBL_PAY_TYPE");
    const bool inCounty = periodicals && Keys.B("List.PostalSort.DetermineInCounty");
    const std::string entryZip = Keys.B("List.MailXML.Periodical.AlternatePOE.Use") ? Keys.S("List.MailXML.Periodical.AlternatePOE.ZIP")
                                                                                  : Keys.S("List.PostalSort.POE.ZIP");
    // Only an entry ZIP of exactly five characters is passed to the engine's ZIP check; otherwise
    // it gets an empty one.
    const std::string officeZip = entryZip.size() == 5 ? entryZip : std::string();
    const bool sampleForSampling = Keys.B("List.Newspaper.UseNpStatusActiveAndNpPayTypeSampleForSampling");
    const std::string listId = Zeros(Keys.I("List.ID"), 10);
    auto paid = [](const std::map<int, bool>& flags, TVxFBQuery& q, const char* column) {
        if (q.FieldByName(column).IsNull()) return false;
        // A null or unknown number counts as not paid.
        auto found = flags.find(q.FieldByName(column).AsInteger());
        return found != flags.end() && found->second;
    };

    // Each subscriber's pass: the first sublist whose condition it meets, in
    // the passes' order, else the whole list's pass.
    std::string passOf = "0";
    // Two sublists A and B give "case when (A) then 1 when (B) then 2 else 0 end". A subscriber
    // that meets both gets 1, and one for whom a condition is unknown goes on to the next.
    if (passes_.size() > 1) {
        passOf = "case";
        for (std::size_t p = 1; p < passes_.size(); ++p)
            passOf += " when (" + passes_[p].condition + ") then " + std::to_string(p);
        passOf += " else 0 end";
    }
    TVxFBQuery q(db_, tr_);
    q.ParamCheck = false;  // a ":" of the sublists' text is no parameter of ours
    q.SetSQL("Select " + std::string(kRecordColumns) + ", " + passOf + " as VX_PASS From TBL_ADDRESS Where " +
             StatusCondition(option) + " Order by ADDRESS_ID");
    q.Prepare();
    // The conditions were checked one at a time, but here they stand together in a new statement,
    // so the check is made again on the whole.
    if (!q.IsPlainSelect()) throw EVxSublistRefused("The conditions of the sublists do not make a plain select.");
    THeldSubscriberValues ownMarks;
    // Without a close that holds the values, the marks gather in ownMarks and are written at the
    // end of this call. Otherwise ownMarks stays empty and its Write does nothing.
    THeldSubscriberValues& marks = HeldValues ? *HeldValues : ownMarks;
    // A sublist that reads what the close holds (the marks, the flags, what
    // the address close set) reads it as the earlier steps gave it.
    const bool conditionsReadHeld = HeldValues && std::any_of(passes_.begin(), passes_.end(), [&](const TPass& pass) {
        return HeldValues->NamesHeldColumn(pass.condition);
    });
    // This must come before the savepoint, or the rollback would undo it, and before the select
    // runs, so that the conditions see the new values. The holder is empty afterwards and takes
    // the marks of this run afresh.
    if (conditionsReadHeld) HeldValues->Write(db_, tr_);
    TGroupedAddressUpdate samples(db_, tr_, "NP_STATUS_ID = 3, NP_PAY_TYPE_ID = 1");
    // The sublists' conditions are read between a savepoint and a rollback to
    // it, so nothing they might do stays; the changes go in after.
    TVxFBSavepoint read(db_, tr_, "VX_SUBLIST_READ");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        // A subscriber left out here keeps the mark it has, gets no record and is not counted.
        if (!Included(option, Number(q, "RATE_ID"))) continue;
        const int id = q.FieldByName("ADDRESS_ID").AsInteger();
        if (count_ % 1000 == 0) Progress("Put out addresses to the sort  -  " + std::to_string(count_));
        const int pass = Number(q, "VX_PASS");
        const std::string stored = Text(q, "REPORT_SORT");
        const std::string mark = SortMark(passes_.at(static_cast<std::size_t>(pass)), Text(q, "ZIP"), Text(q, "CARRT"));
        marks.GiveMark(id, mark, stored);  // the mark of the last close may still hold: nothing to post
        const std::string addr1 = Text(q, "ADDR1"), addr2 = Text(q, "ADDR2"), zip = Text(q, "ZIP");
        const int npStatus = Number(q, "NP_STATUS_ID", -1);
        std::string name = AddressName(q);
        bool sampleToStatus3 = false;
        if (!shopperRun) {
            // Pay type 4 on an active newspaper subscriber marks a sample, if the list's setting
            // says so.
            const bool samplePay = sampleForSampling && npStatus == 1 && Number(q, "NP_PAY_TYPE_ID", -1) == 4;
            if (npStatus != 1 || Text(q, "SMART_SAMPLE") == "T" || samplePay) {
                const std::string boxLine = Trim(addr1).empty() ? addr2 : addr1;
                if (!Trim(addr1).empty() || !Trim(addr2).empty()) {
                    // Outside the shopper run, a sample or someone without an active newspaper
                    // subscription is addressed by a general name. The first address line decides
                    // between box and resident unless it is blank. With both lines blank the name
                    // stays, and a sample keeps its status.
                    name = Upper(boxLine).find("PO BOX") != std::string::npos ? "Current Box Holder" : "Current Resident";
                    sampleToStatus3 = samplePay;
                }
            }
        }
        const std::string storedFlag = Text(q, "INCOUNTY_FLAG");
        // If this run does not determine the flag, the record shows what an earlier run gave, or
        // else the stored one.
        std::string flag = marks.CountyFlag(id, storedFlag);
        if (inCounty) {
            flag = engine_->CheckAddressZip(Pad(zip.substr(0, 5), 5), County(q), officeZip) == 1 ? "T" : "F";
            // An empty stored flag is treated as "F", so an "F" found for it writes nothing, and
            // only a "T" changes the row.
            marks.GiveCountyFlag(id, flag, storedFlag.empty() ? "F" : storedFlag);
        }
        if (sampleToStatus3) samples.Add("", id);

        std::string line(327, ' ');
        PutAt(line, 1, Zeros(id, 6));
        PutField(line, 8, name, 30);
        PutField(line, 44, AddressLine(addr1, addr2), 45);
        PutField(line, 90, zip.substr(0, 5), 5);
        // In "12345-6789" the last four digits start at offset 6, after the hyphen; a text of six
        // characters or fewer has none.
        PutField(line, 96, zip.size() > 6 ? zip.substr(6, 4) : std::string(), 4);
        std::string dp = Pad(Text(q, "DP_CODE"), 2);
        // A character that is neither digit nor blank becomes '0', so "A5" is written as "05".
        for (char& c : dp)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ') c = '0';
        PutAt(line, 101, dp);
        PutAt(line, 104, NoControls(Text(q, "CARRT")));
        PutAt(line, 109, Zeros(Number(q, "CARRT_SEQ"), 5));
        const std::string lotNo = Text(q, "LOT_NO"), lotCode = Text(q, "LOT_CODE");
        // Number and code are written together or not at all. The comparison is one of text, so
        // "0000" counts as no lot.
        if (!lotNo.empty() && !lotCode.empty() && lotNo > "0000") {
            PutAt(line, 115, LotNumber(lotNo));
            PutAt(line, 121, lotCode.substr(0, 1));
        }
        PutAt(line, 123, FirmCount(Number(q, "FIRM_COUNT")));
        PutAt(line, 128, flag == "T" ? "Y" : "N");
        PutAt(line, 130, NoControls(Text(q, "COUNTRY")));
        PutAt(line, 161, paid(payTypePaid, q, "NP_PAY_TYPE_ID") && paid(ratePaid, q, "RATE_ID") ? "S" : "N");
        // In a Periodicals sort the second name is given for active newspaper subscribers only; in
        // a Marketing Mail sort it is given for each record.
        PutField(line, 167, !periodicals || npStatus == 1 ? Text(q, "NAME2") : std::string(), 30);
        PutField(line, 198, addr1, 30);
        PutField(line, 229, addr2, 30);
        PutField(line, 260, Text(q, "CITY"), 20);
        PutField(line, 281, Text(q, "STATE"), 2);
        PutAt(line, 284, q.FieldByName("RENEWAL_DATE").IsNull() ? std::string(10, ' ') : UsDate(q.FieldByName("RENEWAL_DATE").AsDateTime()));
        // The mark begins with a blank, so its first digit stands at 295, where the dummy records
        // below put their own codes.
        PutField(line, 294, mark, 15);
        PutAt(line, 310, County(q));
        PutAt(line, 316, YN(Number(q, "ADDRESS_TYPE_ID") == 1));
        PutAt(line, 318, listId);
        line.resize(327);
        // The replaced part must come back at the same length, or the fields after it would shift
        // out of their columns.
        line.replace(0, 185, NoControls(line.substr(0, 185)));
        Record(line);
        ++count_;
    }
    q.Close();
    // The marks, flags and sample ids gathered in the loop are in memory, so the rollback does not
    // touch them. Writing them any earlier would lose the changes.
    read.RollBack();
    ownMarks.Write(db_, tr_);
    samples.Run();
    passes_.clear();
    // Each sample route gets one made-up address with the id 000000, so the sort has a piece for
    // the route even if no subscriber lives on it.
    for (const std::string& route : sampleList_) {
        std::string line(327, ' ');
        PutAt(line, 1, "000000");
        PutField(line, 8, "Sample Bundle Extra Address", 30);
        PutField(line, 44, "Dummy Address Line", 45);
        PutAt(line, 90, route.substr(0, 5));
        PutAt(line, 96, "1234");
        PutAt(line, 101, "00");
        // An entry must have at least six characters, since substr throws when it starts beyond
        // the end.
        PutAt(line, 104, route.substr(6, 4));
        PutAt(line, 109, "00001");
        PutAt(line, 123, "0000");
        PutAt(line, 128, "N");
        PutAt(line, 161, "N");
        // What follows the route, from offset 11, is the code text of the entry; a shorter entry
        // leaves the field blank.
        PutField(line, 295, route.size() > 11 ? route.substr(11, 14) : std::string(), 14);
        PutAt(line, 316, "N");
        PutAt(line, 318, listId);
        line.resize(327);
        Record(line);
        ++count_;
    }
}
