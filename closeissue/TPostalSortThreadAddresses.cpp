// The address side of a sort input: the status condition, the list passes
// over the sublists with their sort marks, and the address records with the
// dummy records of the sample and bundle routes (see TPostalSortThread.h).
#include "closeissue/TPostalSortThread.h"

#include "closeissue/InsertsPerRoute.h"
#include "closeissue/SortInputText.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBQuery.h"
#include "presort/core/VxPostalSort.h"
#include "session/list/VxSublistCondition.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>

using namespace sortinput;

namespace {

std::string Upper(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Text(TVxFBQuery& q, const char* column)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? std::string() : f.AsString();
}

int Number(TVxFBQuery& q, const char* column, int null = 0)
{
    TVxFBField f = q.FieldByName(column);
    return f.IsNull() ? null : f.AsInteger();
}

void SaveLines(const std::string& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
}

// The rows of a paid-flag table (rates, pay types) by their number.
std::map<int, bool> PaidFlags(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& select)
{
    std::map<int, bool> paid;
    TVxFBQuery q(db, tr);
    q.SetSQL(select);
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

std::string AddressLine(const std::string& addr1, const std::string& addr2)
{
    const std::string a1 = Trim(addr1), a2 = Trim(addr2);
    const bool leaveOut = Upper(a1).find("PO BOX") != std::string::npos ||
                          (Upper(a2).find("PO BOX") != std::string::npos && !a1.empty());
    return NoControls(leaveOut ? a1 : a1 + a2).substr(0, 45);
}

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

std::string County(TVxFBQuery& q)
{
    if (q.FieldByName("COUNTY_CODE").IsNull() || q.FieldByName("STATE").IsNull()) return std::string(5, ' ');
    return Pad(Zeros(q.FieldByName("COUNTY_CODE").AsInteger(), 3) + q.FieldByName("STATE").AsString(), 5);
}

}  // namespace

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

bool TPostalSortThread::Included(char option, int rateId) const
{
    return option == '1' || option == '9' || !inserts::DailyPublication || inserts::RateDeliveredOnDay(rateId);
}

std::string TPostalSortThread::SortMark(int sublist, const std::string& zip, const std::string& carrt) const
{
    const std::string zip5 = Pad(zip.substr(0, 5), 5);
    std::string route = NoControls(carrt);
    if (!b001_.empty() && route.size() == 4 && std::toupper(static_cast<unsigned char>(route[0])) == 'B' &&
        std::find(b001_.begin(), b001_.end(), zip5) != b001_.end())
        route = "B001";
    std::string routeCode = FindRouteInsertCode(zip5, route);
    const std::string zipCode = FindZipInsertCode(zip5, allRouteFlag_);
    if (routeCode == "000") routeCode = zipCode;
    return " " + Zeros(sublist, 6) + " " + routeCode + " " + zipCode;
}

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
    return condition.empty() ? "(zip  = 'Z')" : condition;
}

void TPostalSortThread::MarkPass(int sublist, const std::string& condition, char option)
{
    const std::string status = StatusCondition(option);
    std::vector<std::vector<std::string>> rows;
    const std::string columns = "ADDRESS_ID, ZIP, CARRT, RATE_ID, REPORT_SORT";
    if (sublist == 0) {
        TVxFBQuery q(db_, tr_);
        q.SetSQL("Select " + columns + " From TBL_ADDRESS Where " + status + " Order by ADDRESS_ID");
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int i = 0; i < 5; ++i) row.push_back(q.Fields(i).IsNull() ? std::string() : q.Fields(i).AsString());
        }
    } else {
        rows = VxReadSublistRows(db_, tr_, columns, "TBL_ADDRESS", status, condition);
    }
    Progress("Processing Addresses for Sub List " + std::to_string(sublist));
    count_ = 0;
    for (const std::vector<std::string>& row : rows) {
        const int rate = row[3].empty() ? 0 : std::stoi(row[3]);
        if (!Included(option, rate)) continue;
        ++count_;
        if (count_ % 100 == 0)
            Progress("Processing Addresses for Sub List " + std::to_string(sublist) + "  -  " + std::to_string(count_));
        // An earlier pass's mark stands for the stored one.
        const auto marked = marks_.try_emplace(std::stoi(row[0]), TMark {row[4], row[4]}).first;
        const std::string& current = marked->second.mark;
        if (sublist > 0) {
            const std::size_t first = current.find_first_not_of(' ');
            if (first == std::string::npos || current.compare(first, 6, "000000") != 0) continue;
        }
        marked->second.mark = SortMark(sublist, row[1], row[2]);
    }
}

void TPostalSortThread::SaveMarks()
{
    // The changed marks go out grouped by mark: one statement, prepared once,
    // sets one mark on a batch of subscribers (a short batch repeats its last id).
    constexpr int kBatch = 200;
    std::map<std::string, std::vector<int>> changed;
    for (const auto& [id, mark] : marks_)
        if (mark.mark != mark.stored) changed[mark.mark].push_back(id);  // the mark of the last close still holds: nothing to post
    marks_.clear();
    if (changed.empty()) return;
    std::string ids;
    for (int i = 0; i < kBatch; ++i) ids += (i ? ", :ID" : ":ID") + std::to_string(i);
    TVxFBQuery update(db_, tr_);
    update.SetSQL("update TBL_ADDRESS set REPORT_SORT = :REPORT_SORT where ADDRESS_ID in (" + ids + ")");
    for (const auto& [mark, members] : changed) {
        update.ParamByName("REPORT_SORT").SetAsString(mark);
        for (std::size_t first = 0; first < members.size(); first += kBatch) {
            for (std::size_t i = 0; i < static_cast<std::size_t>(kBatch); ++i)
                update.Params(static_cast<int>(i) + 1).SetAsInteger(members[std::min(first + i, members.size() - 1)]);
            update.ExecQuery();
        }
    }
}

void TPostalSortThread::RunListPasses(char option, bool shopperRun, bool insertNames, bool newspaperRun)
{
    const std::vector<TSublist> sublists = RunSublists(db_, tr_, shopperRun);
    marks_.clear();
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
            condition = IsSimpleSampleCondition(current->condition) ? SimpleSampleCondition() : current->condition;
            if (!DebugFolder.empty())
                SaveLines(DebugFolder + "/sublistsql.txt",
                          {"Select *", "From TBL_ADDRESS", "Where " + StatusCondition(option) + " and (", condition, " )",
                           "Order by ADDRESS_ID"});
        }
        try {
            MarkPass(number, condition, option);
        } catch (const EVxSublistCondition& e) {
            throw EVxSublistRefused("The condition of sublist " + std::to_string(number) + " \"" +
                                    (current ? current->name : std::string()) +
                                    "\" was refused: " + e.what());
        }
        CodeSampleRoutes(number);
        routeInsertCodes_.clear();
        routeCodeIndex_.clear();
        Progress("Check for next sub list.");
        if (pass < sublists.size())
            WriteSublistHeader(sublists[pass].name, sublists[pass].id, highestCombination_, sublists[pass].mailEntry);
    }
    SaveMarks();
}

void TPostalSortThread::WriteAddressRecords(char option, bool periodicals, bool shopperRun)
{
    Progress("Put out addresses to the sort");
    mirror_.push_back("[ADDRESS RECORDS]");
    const std::map<int, bool> ratePaid = PaidFlags(db_, tr_, "select RATE_ID, PAID from TBL_RATE");
    const std::map<int, bool> payTypePaid = PaidFlags(db_, tr_, "select PAY_TYPE_ID, PAID from TBL_PAY_TYPE");
    const bool inCounty = periodicals && Keys.B("List.PostalSort.DetermineInCounty");
    const std::string entryZip = Keys.B("List.MailXML.Periodical.AlternatePOE.Use") ? Keys.S("List.MailXML.Periodical.AlternatePOE.ZIP")
                                                                                  : Keys.S("List.PostalSort.POE.ZIP");
    const std::string officeZip = entryZip.size() == 5 ? entryZip : std::string();
    const bool sampleForSampling = Keys.B("List.Newspaper.UseNpStatusActiveAndNpPayTypeSampleForSampling");
    const std::string listId = Zeros(Keys.I("List.ID"), 10);
    auto paid = [](const std::map<int, bool>& flags, TVxFBQuery& q, const char* column) {
        if (q.FieldByName(column).IsNull()) return false;
        auto found = flags.find(q.FieldByName(column).AsInteger());
        return found != flags.end() && found->second;
    };

    TVxFBQuery q(db_, tr_);
    q.SetSQL("Select " + std::string(kRecordColumns) + " From TBL_ADDRESS Where " + StatusCondition(option) +
             " Order by ADDRESS_ID");
    TVxFBQuery countyUpdate(db_, tr_);
    countyUpdate.SetSQL("update TBL_ADDRESS set INCOUNTY_FLAG = :FLAG where ADDRESS_ID = :ID");
    TVxFBQuery sampleUpdate(db_, tr_);
    sampleUpdate.SetSQL("update TBL_ADDRESS set NP_STATUS_ID = 3, NP_PAY_TYPE_ID = 1 where ADDRESS_ID = :ID");
    for (q.ExecQuery(); !q.Eof(); q.Next()) {
        if (!Included(option, Number(q, "RATE_ID"))) continue;
        const int id = q.FieldByName("ADDRESS_ID").AsInteger();
        const std::string addr1 = Text(q, "ADDR1"), addr2 = Text(q, "ADDR2"), zip = Text(q, "ZIP");
        const int npStatus = Number(q, "NP_STATUS_ID", -1);
        std::string name = AddressName(q);
        bool sampleToStatus3 = false;
        if (!shopperRun) {
            const bool samplePay = sampleForSampling && npStatus == 1 && Number(q, "NP_PAY_TYPE_ID", -1) == 4;
            if (npStatus != 1 || Text(q, "SMART_SAMPLE") == "T" || samplePay) {
                const std::string boxLine = Trim(addr1).empty() ? addr2 : addr1;
                if (!Trim(addr1).empty() || !Trim(addr2).empty()) {
                    name = Upper(boxLine).find("PO BOX") != std::string::npos ? "Current Box Holder" : "Current Resident";
                    sampleToStatus3 = samplePay;
                }
            }
        }
        std::string flag = Text(q, "INCOUNTY_FLAG");
        if (inCounty) {
            const std::string stored = flag.empty() ? "F" : flag;
            flag = engine_->CheckAddressZip(Pad(zip.substr(0, 5), 5), County(q), officeZip) == 1 ? "T" : "F";
            if (flag != stored) {
                countyUpdate.ParamByName("FLAG").SetAsString(flag);
                countyUpdate.ParamByName("ID").SetAsInteger(id);
                countyUpdate.ExecQuery();
            }
        }
        if (sampleToStatus3) {
            sampleUpdate.ParamByName("ID").SetAsInteger(id);
            sampleUpdate.ExecQuery();
        }

        std::string line(327, ' ');
        PutAt(line, 1, Zeros(id, 6));
        PutField(line, 8, name, 30);
        PutField(line, 44, AddressLine(addr1, addr2), 45);
        PutField(line, 90, zip.substr(0, 5), 5);
        PutField(line, 96, zip.size() > 6 ? zip.substr(6, 4) : std::string(), 4);
        std::string dp = Pad(Text(q, "DP_CODE"), 2);
        for (char& c : dp)
            if (!std::isdigit(static_cast<unsigned char>(c)) && c != ' ') c = '0';
        PutAt(line, 101, dp);
        PutAt(line, 104, NoControls(Text(q, "CARRT")));
        PutAt(line, 109, Zeros(Number(q, "CARRT_SEQ"), 5));
        const std::string lotNo = Text(q, "LOT_NO"), lotCode = Text(q, "LOT_CODE");
        if (!lotNo.empty() && !lotCode.empty() && lotNo > "0000") {
            PutAt(line, 115, LotNumber(lotNo));
            PutAt(line, 121, lotCode.substr(0, 1));
        }
        PutAt(line, 123, FirmCount(Number(q, "FIRM_COUNT")));
        PutAt(line, 128, flag == "T" ? "Y" : "N");
        PutAt(line, 130, NoControls(Text(q, "COUNTRY")));
        PutAt(line, 161, paid(payTypePaid, q, "NP_PAY_TYPE_ID") && paid(ratePaid, q, "RATE_ID") ? "S" : "N");
        PutField(line, 167, !periodicals || npStatus == 1 ? Text(q, "NAME2") : std::string(), 30);
        PutField(line, 198, addr1, 30);
        PutField(line, 229, addr2, 30);
        PutField(line, 260, Text(q, "CITY"), 20);
        PutField(line, 281, Text(q, "STATE"), 2);
        PutAt(line, 284, q.FieldByName("RENEWAL_DATE").IsNull() ? std::string(10, ' ') : UsDate(q.FieldByName("RENEWAL_DATE").AsDateTime()));
        PutField(line, 294, Text(q, "REPORT_SORT"), 15);
        PutAt(line, 310, County(q));
        PutAt(line, 316, YN(Number(q, "ADDRESS_TYPE_ID") == 1));
        PutAt(line, 318, listId);
        line.resize(327);
        line.replace(0, 185, NoControls(line.substr(0, 185)));
        Record(line);
        ++count_;
    }
    for (const std::string& route : sampleList_) {
        std::string line(327, ' ');
        PutAt(line, 1, "000000");
        PutField(line, 8, "Sample Bundle Extra Address", 30);
        PutField(line, 44, "Dummy Address Line", 45);
        PutAt(line, 90, route.substr(0, 5));
        PutAt(line, 96, "1234");
        PutAt(line, 101, "00");
        PutAt(line, 104, route.substr(6, 4));
        PutAt(line, 109, "00001");
        PutAt(line, 123, "0000");
        PutAt(line, 128, "N");
        PutAt(line, 161, "N");
        PutField(line, 295, route.size() > 11 ? route.substr(11, 14) : std::string(), 14);
        PutAt(line, 316, "N");
        PutAt(line, 318, listId);
        line.resize(327);
        Record(line);
        ++count_;
    }
}
