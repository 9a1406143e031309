// The Periodicals qualification report: one summary message and one detail
// message per list group, describing every version, container and container
// detail; it leaves VersionLines behind for the later steps.
#include "edoc/common/QualificationWalk.h"
#include "edoc/periodicals/PeriodicalWalk.h"
#include "edoc/session/EDocText.h"
#include "edoc/session/TpdgMXEP.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"

#include <cctype>
#include <map>

using namespace edoc;

namespace {

// Fills the hooks of the base walk with the Periodicals values: header dates, container records,
// detail records and the version block, read from fixed columns of the session's lines through d_.
// The entry function at the end sets the line order and clears earlier results before it runs the
// walk. VisitHeader has to see the header lines before containers and the summary are built,
// because TakeContainer and SummaryExtraFields use the dates it stores. SendVersions both sends
// messages and appends to VersionLines, which outlives the walk.
class TPeriodicalQualification : public TQualificationWalk {
public:
    using TQualificationWalk::TQualificationWalk;

private:
    void VisitHeader(const std::string& line) override
    {
        if (ColChar(line, 1) == '0') {
            zoneMatrixDate_ = USDateToISO(Cols(line, 462, 10));
            d_.RateFlag87 = ColChar(line, 87) == 'Y';
        } else if (ColChar(line, 1) == '8') {
            mailingDate_ = USDateToISO(Cols(line, 85, 10));
            preparedDate_ = USDateToISO(DateToStrUS(WorkingToday())) + "T12:00:00";
        }
    }

    bool SendsEInduction() const override { return IsYes(d_.PostageLines[1], 536); }

    TContainerRecord TakeContainer(const std::string& line) override
    {
        const std::size_t entryIndex = static_cast<std::size_t>(std::max(ColInt(line, 3, 6), 0));
        // A negative entry number was raised to 0 above; one past the end of EntryPoints gives an
        // empty entry, which leaves entry type, ZIP and locale key blank.
        const std::string entry = entryIndex < d_.EntryPoints.size() ? d_.EntryPoints[entryIndex] : std::string();
        TContainerRecord c;
        c.PhysicalEntryZip = Cols(line, 547, 5);
        c.CarrierRoute = ColsTrim(line, 150, 4);
        c.DisplayName = ContainerDisplayName(ColChar(line, 33), Cols(line, 568, 6));
        c.Type = ColChar(line, 33) == '4' ? "F" : ColChar(line, 33) == '5' ? "Z" : "S";
        // Has to follow the choice by column 33, since a negative count makes the container "V"
        // whatever its kind.
        if (ColInt(line, 568, 6) < 0) c.Type = "V";
        c.ID = ColsTrim(line, 17, 6);
        c.DestinationZip = ColsTrim(line, 382, 5);
        c.EntryType = entry.substr(0, 1);
        c.EntryZip = ColsTrim(entry, 11, 10);
        c.SortationLevel = ContainerSortationLevel(TEDocClass::Periodicals, ColsTrim(line, 24, 4), anyAuto_, anyNonAuto_,
                                                   ColChar(line, 33));
        c.MailOwnerCRID = d_.CRID;
        c.MailingDate = mailingDate_;
        c.Barcode = Trim(Cols(line, 710, 24));
        c.EInduction = "No";
        if (SendsEInduction())
            for (int column : {600, 612}) {
                const std::string number = Cols(line, column, 5);
                // The comparison is on text: in five right-justified columns, blanks and "    0"
                // fail while "    7" passes, because a space sorts before a digit. The lookup must
                // come before the read of FoundReportLine. One matching report line with 'Y' is
                // enough for "Yes".
                if (number > "    0" && d_.FindReportLine(" " + number) && ColChar(d_.FoundReportLine, 267) == 'Y')
                    c.EInduction = "Yes";
            }
        c.EntryLocaleKey = ColsTrim(entry, 21, 10);
        return c;
    }

    TDetailRecord TakeDetail(const std::string& line) override
    {
        static const std::map<std::string, std::string> kDiscounts = {{"P_SCF", "S"}, {"P_ADC", "A"}, {"P_BMC", "N"}, {"P_FSS", "P"}};
        TDetailRecord r;
        const auto discount = kDiscounts.find(Upper(ColsTrim(line, 198, 5)));
        // A discount code missing from the table, a blank one included, becomes "D".
        r.EntryDiscountType = discount == kDiscounts.end() ? "D" : discount->second;
        const bool inCounty = ColInt(line, 164, 6) != 0;
        if (inCounty) {
            r.RateLevel = ColsTrim(line, 192, 2);
            if (r.RateLevel == "BS") r.RateLevel = "PSRT";
            if (r.RateLevel == "FR") r.RateLevel = "FB";
        }
        // Runs after the in-county block on purpose of order: with pieces in both places, say 10
        // at column 164 and 5 at 209, the rate comes from column 237, while the county indicator
        // and the zone still follow the in-county side.
        if (ColInt(line, 209, 6) != 0) {
            r.RateLevel = ColsTrim(line, 237, 2);
            if (r.RateLevel == "SB") r.RateLevel = "FC";
            if (r.RateLevel == "SD") r.RateLevel = "FN";
        }
        r.Zip = ColsTrim(line, 382, 5);
        // Columns 382-386 may hold something other than a ZIP code; unless they start with a
        // digit, columns 433-437 are used instead.
        if (r.Zip.empty() || !std::isdigit(static_cast<unsigned char>(r.Zip[0]))) r.Zip = ColsTrim(line, 433, 5);
        r.CarrierRoute = ColsTrim(line, 150, 4);
        r.InOutCounty = inCounty ? "I" : "N";
        r.ServiceLevel = DetailServiceLevel(TEDocClass::Periodicals, line, d_.FullService, d_.RateFlag87);
        r.VersionID = ColsTrim(line, d_.GroupKeyColumn, 6);
        r.Zone = ClassicZone(inCounty ? ColsTrim(line, 159, 4) : ColsTrim(line, 204, 4));
        r.DetailID = Trim(d_.DetailNumber(line));
        return r;
    }

    TFieldList DetailFields(const TDetailRecord& r, const std::string& copies, const std::string& pieces) override
    {
        return {{"EntryDiscountType", r.EntryDiscountType}, {"rateLevel", r.RateLevel}, {"totalCopies", copies},
                {"totalPieces", pieces}, {"zipThreeFive", r.Zip}, {"carrierRouteNumber", r.CarrierRoute},
                {"InOutCountyIndicator", r.InOutCounty}, {"ActualPieces", copies}, {"RateLevelIndicator", ""},
                {"ContainerChargeContainerLevel", ""}, {"VersionID", r.VersionID}, {"Zone", r.Zone},
                {"Postage", "0.0"}, {"ContainerDetailID", r.DetailID.substr(0, 9)},
                {"ServiceLevelIndicator", r.ServiceLevel}};
    }

    const char* SummaryFormType() const override { return "PE"; }
    TFieldList SummaryExtraFields() const override
    {
        return {{"softwareVendorZAPOption", "Y"}, {"zoneMatrixDate", zoneMatrixDate_}};
    }

    void SendVersions() override
    {
        const TEDocLines& lines = d_.PostageLines;
        // Counts only the versions sent, so the numbers have no gaps: if the second of three
        // weight lines belongs to another group, the other two become 0 and 1.
        int n = 0;
        for (std::size_t w = firstWeight_; w < lines.size() && IsWeightLine(lines[w]); ++w) {
            const std::string list = ColsTrim(lines[w], 10, 6);
            // The first sort-table line of the list stands for the version: its group key decides
            // whether the version belongs to the current group, and its key columns give the
            // version ID.
            const std::string* match = nullptr;
            for (const std::string& line : lines)
                if (IsSortLine(line) && ColsTrim(line, d_.GroupKeyColumn, 6) == list) {
                    match = &line;
                    break;
                }
            // A list without a sort-table line has no version to describe.
            if (!match || d_.GroupKey(*match) != groupKey_) continue;
            int copies = 0, pieces = 0;
            for (const std::string& line : lines) {
                // Tested before adding, so the LASTZ line never enters the totals. Foreign lines
                // of the list do count here, unlike in CountGroup.
                if (IsLastZ(line)) break;
                if (IsSortLine(line) && ColsTrim(line, d_.GroupKeyColumn, 6) == list) {
                    copies += LineCopies(line);
                    pieces += LinePieces(line);
                }
            }
            const std::string number = std::to_string(n);
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
            d_.Send("Add " + number);
            d_.Send("Context " + number);
            d_.Send("set versionID = " + ColsTrim(*match, d_.GroupKeyColumn, 6));
            d_.Send("set versionName = MX");
            d_.Send("set PieceWeight = " + ColsTrim(lines[w], 24, 6));
            d_.Send("set adPercent = " + ColsTrim(lines[w], 54, 5));
            d_.Send("set totalCopies = " + std::to_string(copies));
            // The record gets the key with its full six columns, while the message above gets it
            // trimmed.
            d_.VersionLines.push_back(DocumentVersionRecord(Cols(*match, d_.GroupKeyColumn, 6), lines[w], copies, pieces, ""));
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit/" + number + "/permitPublicationData");
            d_.SendPermitBlock();
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
            ++n;
        }
    }

    std::string zoneMatrixDate_;
};

}  // namespace

void TpdgMXEP::SendPeriodicalQualificationReport()
{
    CombinedRun = IsCombinedRun(PostageLines);
    if (CombinedRun) SortLinesByCombinedList();
    // SendVersions only appends, so without this a second report would leave the versions of the
    // first one in the list.
    VersionLines.clear();
    QualificationFailed = false;
    TPeriodicalQualification(*this).Run();
    // The order is put back only after the walk, which needs the combined order from its first
    // line to its last. CombinedRun, set above, keeps the two calls paired.
    if (CombinedRun) RestoreListOrder();
}
