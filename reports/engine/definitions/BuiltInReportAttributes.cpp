// The built-in catalog attributes of the reports the program ships: the
// values the converter writes over the defaults (see
// ReportDefinitionConverter.h). Columns: ID, categories set to "Yes", then
// AdvanceSort, AdvanceSelect, CallingRoutine, CRSubDivision, PrintArchive,
// ArchiveFileName, SecondReportID, OutPutReportEngine, CurrentReportAFN,
// CurrentReportID.
#include "reports/engine/definitions/ReportDefinitionConverter.h"

#include <algorithm>

namespace {

// A row holds the ID, the category list and ten values in the order of the columns above; nullptr
// means the table has no value for that attribute. Comma lists in one row belong together by
// position: 0D names subdivisions 8,J,K,L,M and five archive files, so K goes with
// ROUTELOADLISTING-SET3. Keep both lists equally long and in step when editing. The size 69 is
// part of the type and recurs in BuiltInReportAttributeRows: an extra row does not compile until
// it is raised, while a missing one compiles and leaves a blank row at the end.
const std::array<BuiltInReportAttributes, 69> kRows {{
    {"01", "01,02", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Label", nullptr, nullptr}},
    {"02", "01,02", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"03", "01,07", {nullptr, nullptr, "CI_RT", "X", "1", "STDMAILLBLS", "03", "Label", nullptr, nullptr}},
    {"04", "01,05", {nullptr, nullptr, "CI_RT", "X", "1", "PERMAILLBLS", "04", "Label", nullptr, nullptr}},
    {"07", "01,05", {nullptr, nullptr, "CI_RT", "X", nullptr, "PERSTATS", "07", "Page", nullptr, nullptr}},
    {"08", "01,07", {nullptr, nullptr, "CI_RT", "X", "0", "STDSTATS", "08", "Page", nullptr, nullptr}},
    {"09", "01,05,07", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "09", "Page", nullptr, nullptr}},
    {"0A", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"0B", "01,06", {nullptr, nullptr, "SR_RT", nullptr, nullptr, "SREXPIRATIONLIST", "0B", "Page", nullptr, nullptr}},
    {"0C", "", {nullptr, nullptr, "SR_RT", "1", nullptr, "SRINVOICE", "2K", "Renewal", nullptr, nullptr}},
    {"0D", "01,03,04", {nullptr, nullptr, "CI_RT", "8,J,K,L,M", nullptr, "ROUTELOADLISTING-SET1,ROUTELOADLISTING-SET2,ROUTELOADLISTING-SET3,ROUTELOADLISTING-SET4,ROUTELOADLISTING-SET5", "0D", "Page", nullptr, nullptr}},
    {"0E", "01,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"0F", "01,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"0G", "01,03,04", {nullptr, nullptr, "CI_RT", "9,A,B,C,D", nullptr, "BUNDLETOPSNP-SET1,BUNDLETOPSNP-SET2,BUNDLETOPSNP-SET3,BUNDLETOPSNP-SET4,BUNDLETOPSNP-SET5", "0G", "Page", nullptr, nullptr}},
    {"0H", "01,03,04", {nullptr, nullptr, "CI_RT", "E,F,G,H,I", nullptr, "BUNDLETOPSSHPPR-SET1,BUNDLETOPSSHPPR-SET2,BUNDLETOPSSHPPR-SET3,BUNDLETOPSSHPPR-SET4,BUNDLETOPSSHPPR-SET5", "0H", "Page", nullptr, nullptr}},
    {"0I", "01,04", {nullptr, nullptr, "BC_RT", "2", nullptr, "BILLCONTRACTOR", "0I", "Renewal", nullptr, nullptr}},
    {"0J", "01,03", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Renewal", nullptr, nullptr}},
    {"0K", "01,05", {nullptr, nullptr, nullptr, nullptr, nullptr, "PER3541PS", "0K", "FormStamper", "PERSORTTBL", "ZX"}},
    {"0L", "01,05", {nullptr, nullptr, "CI_RT", "X", nullptr, "PERSACKTAGS", "0L", "Page", nullptr, nullptr}},
    {"0M", "01,02", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"0N", "01,02", {nullptr, nullptr, "CI_RT", nullptr, nullptr, "PRESSRUN", "0N", "Page", nullptr, nullptr}},
    {"0O", "", {nullptr, nullptr, "SR_RT", "2", nullptr, "SRPOSTCARD", "2K", "Renewal", nullptr, nullptr}},
    {"0P", "", {nullptr, nullptr, "SR_RT", "3", nullptr, "SRLABELS", "2K", "Label", nullptr, nullptr}},
    {"0Q", "01,04", {nullptr, nullptr, "CI_RT", "E,F,G,H,I", nullptr, "MESSAGEREPORTSHPPR-SET1,MESSAGEREPORTSHPPR-SET2,MESSAGEREPORTSHPPR-SET3,MESSAGEREPORTSHPPR-SET4,MESSAGEREPORTSHPPR-SET5", "0Q", "Page", nullptr, nullptr}},
    {"0R", "01,04", {nullptr, nullptr, "CI_RT", "9,A,B,C,D", nullptr, "MESSAGEREPORTNP-SET1,MESSAGEREPORTNP-SET2,MESSAGEREPORTNP-SET3,MESSAGEREPORTNP-SET4,MESSAGEREPORTNP-SET5", "0R", "Page", nullptr, nullptr}},
    {"0S", "01,03", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"0U", "01,07", {nullptr, nullptr, nullptr, nullptr, nullptr, "STD3602PS", "0U", "FormStamper", "STDSORTTBL", "ZY"}},
    {"0V", "01,02", {nullptr, "Yes", nullptr, nullptr, nullptr, nullptr, "0V", "Page", nullptr, nullptr}},
    {"10", "01,02", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"11", "01,06", {nullptr, nullptr, "EI_RT", nullptr, nullptr, "EARNEDINCOME", "11", "Page", nullptr, nullptr}},
    {"12", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"13", "01,02", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"14", "01,03,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"16", "01,04", {nullptr, nullptr, "CI_RT", "1", nullptr, "STARTSTOP", "16", "Page", nullptr, nullptr}},
    {"17", "01,03,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"19", "01,05,07", {nullptr, nullptr, "AX_RT", nullptr, nullptr, "CDSREPORT", "19", "Page", nullptr, nullptr}},
    {"1A", "01,04", {nullptr, nullptr, "BC_RT", "2", nullptr, "CONTRACTORPAYLIST", "1A", "Page", nullptr, nullptr}},
    {"1G", "01,07", {nullptr, nullptr, "CI_RT", "X", "1", "STDMAILLBLS", "1G", "Label", nullptr, nullptr}},
    {"1H", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1I", "01,05", {nullptr, nullptr, "CI_RT", "3", nullptr, "PERSAMPLINGBTPS", "1I", "Page", nullptr, nullptr}},
    {"1J", "01,07", {nullptr, nullptr, "CI_RT", "4", nullptr, "STDBUNDLEBTPS", "1J", "Page", nullptr, nullptr}},
    {"1K", "01,02", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1M", "01,02", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1N", "01,04", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1O", "01,03", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1P", "01,03", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1Q", "01,04", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1R", "01,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1S", "01,04", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"1U", "01,05,07", {nullptr, nullptr, "AX_RT", nullptr, nullptr, "CASSERROR", "1U", "Page", nullptr, nullptr}},
    {"1V", "01,05,07", {nullptr, nullptr, "AX_RT", nullptr, nullptr, "USPS3553", "1V", "Page", nullptr, nullptr}},
    {"22", "01,05", {"Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "22", "Page", nullptr, nullptr}},
    {"23", "01,05", {nullptr, nullptr, "CI_RT", "X", nullptr, "PERQUALRPRT", "23", "Page", nullptr, nullptr}},
    {"24", "01,07", {nullptr, nullptr, "CI_RT", "X", nullptr, "STDQUALRPRT", "24", "Page", nullptr, nullptr}},
    {"26", "01,07", {nullptr, nullptr, "CI_RT", "X", nullptr, "STDSACKTAGS", "26", "Page", nullptr, nullptr}},
    {"28", "01,07", {nullptr, nullptr, "CI_RT", "X", nullptr, "STDTRAYTAGS", "28", "Page", nullptr, nullptr}},
    {"2C", "", {nullptr, nullptr, "SR_RT", "5", nullptr, "SRMMFL", "2K", "Page", nullptr, nullptr}},
    {"2G", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"2H", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Page", nullptr, nullptr}},
    {"2I", "01,06", {nullptr, nullptr, "EI_RT", nullptr, nullptr, "PAYMENTSEI", "2I", "Page", nullptr, nullptr}},
    {"2J", "", {nullptr, nullptr, "SR_RT", "6", nullptr, "SRPF", "2K", "Renewal", nullptr, nullptr}},
    {"2K", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Renewal", nullptr, nullptr}},
    {"2L", "01,06", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "Renewal", nullptr, nullptr}},
    {"2M", "01,06", {nullptr, nullptr, "SR_RT", "7", nullptr, "RNWLOG", "2M", "Page", nullptr, nullptr}},
    {"2N", "01,07", {nullptr, nullptr, "CI_RT", "X", nullptr, "STD2INCHSACKTAGS", "2N", "Page", nullptr, nullptr}},
    {"2O", "01,05", {nullptr, nullptr, "CI_RT", "X", nullptr, "PER2INCHSACKTAGS", "2O", "Page", nullptr, nullptr}},
    {"2P", "01,05", {nullptr, nullptr, "CI_RT", "3", nullptr, "PERSAMPLINGBTPSLGPRNT", "2P", "xslt", nullptr, nullptr}},
    {"2Q", "01,07", {nullptr, nullptr, "CI_RT", "4", nullptr, "STDBUNDLEBTPSLGPRNT", "2Q", "xslt", nullptr, nullptr}},
    {"2R", "01,02", {"Yes", "Yes", nullptr, nullptr, nullptr, nullptr, nullptr, "Label", nullptr, nullptr}},
}};

}  // namespace

// Puts a row's seven categories and ten values under one index: 0 to 6 are Category01 to
// Category07, 7 to 16 the Values in column order. For row 03, with categories "01,07", index 0 and
// index 6 give "Yes", index 1 gives null, index 7 gives null because AdvanceSort is not set, index
// 9 gives "CI_RT" and index 14 gives "Label". The text returned is a string literal, so callers
// may keep the pointer and must not free it.
const char* BuiltInReportAttributes::ValueOf(int i) const
{
    // Categories are stored as one list rather than as seven columns, so their answer is computed
    // here, while the other attributes are looked up directly.
    if (i < 7) {
        // One leading zero is enough, since i + 1 does not exceed 7 in this branch: index 4
        // becomes "05", the spelling used in the rows.
        const std::string category = "0" + std::to_string(i + 1);
        // Parts are compared whole, so a category has to be written with its zero, as in
        // "01,05,07". An empty list, as in row 0C, matches no category. The match returns a
        // literal and not the listed part, because the split parts are gone once the function
        // returns.
        for (const std::string& listed : SplitString(Categories, false, ","))
            if (listed == category)
                return "Yes";
        // An unlisted category gives null and not "No", the same answer as for an empty column, so
        // a caller needs one test for both cases.
        return nullptr;
    }
    // Index 7 is the first value, AdvanceSort; 10 is CRSubDivision and 16 is CurrentReportID, the
    // last one the rows fill. The caller must keep i at 16 or below. A new column has to go at the
    // end, or the indexes of those after it shift.
    return Values[static_cast<std::size_t>(i - 7)];
}

// Finds the row of one report by its ID. The comparison is exact, so the ID must be passed in
// upper case: "0G" is found, "0g" is not. Null is an ordinary answer, because not every catalog ID
// has a row; "05" and "1B" have none. A row found belongs to the table and stays valid while the
// program runs.
const BuiltInReportAttributes* FindBuiltInReportAttributes(const std::string& alphaReportID)
{
    // A plain search from the top, which does not depend on the rows being sorted. IDs must stay
    // unique, though: of two rows with the same ID, the second would not be reached.
    const auto row = std::find_if(kRows.begin(), kRows.end(),
                                  [&](const BuiltInReportAttributes& r) { return alphaReportID == r.AlphaReportID; });
    // The end position has to be ruled out before it is dereferenced; otherwise &* turns the
    // iterator into a plain pointer to the row itself, not to a copy.
    return row == kRows.end() ? nullptr : &*row;
}

// Gives the whole table by reference for callers that go through the rows in turn, from 01 to 2R.
// kRows is local to this source, so outside code reaches it through this function or the search
// above, and read-only in both cases.
const std::array<BuiltInReportAttributes, 69>& BuiltInReportAttributeRows() { return kRows; }
