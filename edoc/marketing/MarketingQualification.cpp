// The Marketing Mail qualification report: one summary message and one
// detail message per group of sort-table records (form "SM"); it leaves
// VersionLines behind for the bundle detail and the statements.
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

// Fills in the Marketing Mail side of the shared qualification walk, which calls these overrides
// while it goes through the report lines. Header lines leave dates and flags that later containers
// and versions use; sort-table lines are turned into container and detail records; SendVersions
// writes the versions of the current group. Each version sent also adds a record to VersionLines.
// SendMarketingQualificationReport empties that list and runs the walk, unless no mailing group is
// open.
class TMarketingQualification : public TQualificationWalk {
public:
    using TQualificationWalk::TQualificationWalk;

private:
    void VisitHeader(const std::string& line) override
    {
        if (ColChar(line, 1) == '0') {
            d_.RateFlag87 = ColChar(line, 87) == 'Y';
            d_.MachinableIndicator = ColChar(line, 89) == 'Y' ? "Y" : "N";
        } else if (ColChar(line, 1) == '9') {
            // Dates are turned from US to ISO order here, once, so the records can take them as
            // they are. The preparation date is today's, with a fixed time of noon.
            mailingDate_ = USDateToISO(Cols(line, 87, 10));
            preparedDate_ = USDateToISO(DateToStrUS(Date())) + "T12:00:00";
            characteristic_ = ColChar(line, 804) == 'Y';
        }
    }

    bool SendsEInduction() const override { return d_.UseEInduction; }
    void SendPreparerPermit() override { d_.SendPermitFields(); }

    TContainerRecord TakeContainer(const std::string& line) override
    {
        // A kind outside '1' to '5' gives type "S" below, and an entry name outside the second
        // table gives "D".
        static const std::map<char, std::string> kTypes = {{'1', "O"}, {'2', "T"}, {'3', "E"}, {'4', "F"}, {'5', "Z"}};
        static const std::map<std::string, std::string> kEntryTypes = {{"S_SCF", "S"}, {"S_ADC", "A"}, {"S_BMC", "B"}};
        const char kind = ColChar(line, 33);
        TContainerRecord c;
        c.PhysicalEntryZip = Cols(line, 547, 5);
        c.CarrierRoute = ColsTrim(line, 150, 4);
        c.DisplayName = ContainerDisplayName(kind, Cols(line, 17, 6));
        const auto type = kTypes.find(kind);
        c.Type = type == kTypes.end() ? "S" : type->second;
        // A negative count overrides whatever type the kind gave, so this test must follow the
        // table lookup.
        if (ColInt(line, 568, 6) < 0) c.Type = "V";
        c.ID = ColsTrim(line, 17, 6);
        c.DestinationZip = ColsTrim(line, 382, 5);
        const auto entryType = kEntryTypes.find(Upper(Cols(line, 14, 5)));
        c.EntryType = entryType == kEntryTypes.end() ? "D" : entryType->second;
        c.EntryZip = Cols(line, 547, 5);
        c.SortationLevel = ContainerSortationLevel(TEDocClass::Marketing, ColsTrim(line, 24, 4), anyAuto_, anyNonAuto_, kind);
        // An owner CRID of blanks counts as none, and the session's own CRID takes its place.
        c.MailOwnerCRID = Trim(d_.OwnerCRID).empty() ? d_.CRID : d_.OwnerCRID;
        c.MailingDate = mailingDate_;
        c.Barcode = Trim(Cols(line, 710, 24));
        c.EInduction = "No";
        if (d_.UseEInduction)
            for (int column : {600, 612}) {
                const std::string number = Cols(line, column, 5);
                // This compares text, not numbers, and works because the field is right-justified:
                // "     " and "    0" fail, while "    1" and "   10" pass. FindReportLine must
                // run before column 267 is read, since that column belongs to the line it found.
                // One of the two numbers is enough for "Yes".
                if (number > "    0" && d_.FindReportLine(" " + number) && ColChar(d_.FoundReportLine, 267) == 'Y')
                    c.EInduction = "Yes";
            }
        c.EntryLocaleKey = d_.PostOfficeLocaleKey;
        return c;
    }

    TDetailRecord TakeDetail(const std::string& line) override
    {
        static const std::map<std::string, std::string> kDiscounts = {{"SCF", "S"}, {"DDU", "D"}, {"BMC", "B"}, {"ADC", "A"}};
        TDetailRecord r;
        const auto discount = kDiscounts.find(Upper(ColsTrim(line, 198, 5)));
        r.EntryDiscountType = discount == kDiscounts.end() ? "N" : discount->second;
        // A detail without pieces keeps the rate level of the one before it.
        r.RateLevel = detail_.RateLevel;
        // detail_ still holds the previous detail here. With pieces present the level is read
        // anew, and "SB" and "SD" are sent as "FC" and "FN".
        if (ColInt(line, 164, 6) != 0) {
            r.RateLevel = ColsTrim(line, 192, 2);
            if (r.RateLevel == "SB") r.RateLevel = "FC";
            if (r.RateLevel == "SD") r.RateLevel = "FN";
        }
        r.Zip = ColsTrim(line, 382, 5);
        // Column 433 stands in when column 382 holds no ZIP, that is, when it is blank or starts
        // with something other than a digit. The cast is needed because isdigit is undefined for
        // negative char values.
        if (r.Zip.empty() || !std::isdigit(static_cast<unsigned char>(r.Zip[0]))) r.Zip = ColsTrim(line, 433, 5);
        r.CarrierRoute = ColsTrim(line, 150, 4);
        r.ServiceLevel = DetailServiceLevel(TEDocClass::Marketing, line, d_.FullService, d_.RateFlag87);
        r.VersionID = d_.GroupKey(line);
        r.DetailID = Trim(d_.DetailNumber(line));
        return r;
    }

    TFieldList DetailFields(const TDetailRecord& r, const std::string& copies, const std::string& pieces) override
    {
        // The fields sent as empty text have no value in this mail class. The detail number was
        // trimmed in TakeDetail, so the cut to nine characters drops only its tail.
        return {{"EntryDiscountType", r.EntryDiscountType}, {"rateLevel", r.RateLevel}, {"totalCopies", copies},
                {"totalPieces", pieces}, {"zipThreeFive", r.Zip}, {"carrierRouteNumber", r.CarrierRoute},
                {"InOutCountyIndicator", ""}, {"ActualPieces", copies}, {"RateLevelIndicator", ""},
                {"ContainerChargeContainerLevel", ""}, {"ServiceLevelIndicator", r.ServiceLevel},
                {"VersionID", r.VersionID}, {"Zone", ""}, {"ContainerDetailID", r.DetailID.substr(0, 9)}};
    }

    const char* SummaryFormType() const override { return "SM"; }

    // Moves the session to another context when it sends anything, so callers must select their
    // own context again before they set further values.
    void SendCharacteristic()
    {
        if (!characteristic_) return;
        for (const char* command : {"Context /request/QualificationReport/documentVersionDataWithPermit/0/MailCharacteristic",
                                    "List",
                                    "Context /request/QualificationReport/documentVersionDataWithPermit/0/MailCharacteristic/content",
                                    "List", "Add 0", "set 0 MM", "List"})
            d_.Send(command);
    }

    // Goes through the run of weight lines and sends one version for each whose list belongs to
    // the current group. The list in columns 10 to 15 leads to the first sort line with the same
    // list number, and that line's group key decides. Weight lines of other groups are passed
    // over.
    void SendVersions() override
    {
        const TEDocLines& lines = d_.PostageLines;
        int n = 0;
        for (std::size_t w = firstWeight_; w < lines.size() && IsWeightLine(lines[w]); ++w) {
            const std::string& weight = lines[w];
            const std::string list = ColsTrim(weight, 10, 6);
            const auto match = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
                return IsSortLine(line) && ColsTrim(line, d_.StatementListColumn, 6) == list;
            });
            if (match == lines.end() || d_.GroupKey(*match) != groupKey_) continue;
            // n grows only when a version is sent, so the indexes have no gaps: if the first and
            // third weight lines match, they become 0 and 1.
            const std::string number = std::to_string(n);
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
            d_.Send("Add " + number);
            d_.Send("Context " + number);
            d_.Send("set versionID = " + groupKey_);
            d_.Send("set versionName = MX");
            d_.Send("set PieceWeight = " + ColsTrim(weight, 24, 6));
            d_.VersionOwnerCode = weight.size() > 85 ? ColsTrim(weight, 187, 4) : std::string();
            SendCharacteristic();
            // SendCharacteristic may have left this version's context, and the totals below must
            // land in it.
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit/" + number);
            int copies = 0, pieces = 0;
            for (const std::string& line : lines) {
                // The closing "LASTZ" record can carry the key of the last group and must not be
                // counted with it.
                if (IsLastZ(line)) break;
                if (IsSortLine(line) && d_.GroupKey(line) == groupKey_) {
                    // The totals cover the whole group, whichever list the weight line names.
                    copies += LineCopies(line);
                    pieces += LinePieces(line);
                }
            }
            d_.Send("set totalCopies = " + std::to_string(copies));
            d_.VersionLines.push_back(
                DocumentVersionRecord(Cols(*match, d_.GroupKeyColumn, 6), weight, copies, pieces, d_.VersionOwnerCode));
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit/" + number + "/permitPublicationData");
            d_.SendPermitFields();
            d_.Send("context /request/QualificationReport/documentVersionDataWithPermit");
            SendCharacteristic();
            ++n;
        }
    }

    bool characteristic_ = false;
};

}  // namespace

void TpdgMXEP::SendMarketingQualificationReport()
{
    // The flag is set before the return so that SendMarketingMail stops as well when no group was
    // opened.
    QualificationFailed = OpenFailed || MailingGroupID.empty();
    if (QualificationFailed) return;
    // SendVersions only appends, so records of an earlier run would otherwise stay in the list.
    VersionLines.clear();
    TMarketingQualification(*this).Run();
}
