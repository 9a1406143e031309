// Defaults of the presort rules.
#include "presort/core/VxPostalSortRules.h"

#include "base/VxException.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxRuntime.h"

// The literals are extended precision, as the runtime keeps its constants:
// 1.3999 as a double would cut to 1.3998.
double CutToFourDecimals(long double pounds) { return static_cast<double>(vxrt::Trunc(pounds * 10000.0L)) / 10000.0; }

void TVxPostalSortRules::SetDefaults() {
    StopRequested = false;
    TrayFillFactor = 0.85;
    MarketingLetterMaxWeight = CutToFourDecimals(0.2063L);
    LetterMaxWeight = CutToFourDecimals(0.2187L);
    PiecePoundBreak = CutToFourDecimals(0.25L);
    NewFlatWeightLimit = CutToFourDecimals(1.3999L);
    FlatWeightLimit = CutToFourDecimals(1.0L);
    SixOunceBreak = CutToFourDecimals(0.375L);
    MarketingMinPounds = CutToFourDecimals(50.0L);
    MarketingMinPieces = 200;
    FirstClassMinPieces = 500;
    ElotToWalkSequence = false;
}

void TVxPostalSortRules::SetRunSwitches() {
    PrintKeyListFirst = true;
    ForceBarcodeMarking = true;
    PeriodicalPalletRun = true;
}

// The first statement record of the type decides whether the mailing lies after 10/02/2010.
bool TVxPostalSortRules::MailedAfterRateChange(std::uint8_t statementType) const {
    const TVxPostalSortOptionsList& options = *ctx_.OptionsList;
    const std::int32_t first = options.FirstIndex(statementType);
    if (first < 0)
        throw EVxException("The presort options hold no " + std::string(TVxPostalSortOptionsList::SectionHeader(statementType)) +
                           " record");
    const TVxOptionRecord& record = options.At(static_cast<std::size_t>(first));
    // Any type other than otUsps3541 is read as 3602 data, so a caller may pass only these two.
    // The cast relies on the record found under that type having the matching layout.
    const std::string_view date = statementType == otUsps3541
                                      ? static_cast<const TVxUSPS3541Data&>(record).MailingDate.View()
                                      : static_cast<const TVxUSPS3602Data&>(record).MailingDate.View();
    // The comparison is strict: a mailing dated 10/02/2010 still has the old levels, one dated
    // 10/03/2010 has the new ones.
    return vxrt::StrToDate(date) > EncodeDate(2010, 10, 2);
}

bool TVxPostalSortRules::MeetsDeflectionStandards(std::int32_t listNumber) const {
    const TVxWeightRecord* weight = ctx_.OptionsList->FindWeightRecord(listNumber);
    if (!weight) throw EVxException("The presort options hold no weight record");
    return weight->MeetsDeflectionStandards;
}

// Replaces the second character, so "3B" with 'D' becomes "3D". A code shorter than two characters
// stays unchanged.
static void SetSecondCharacter(vxrt::ShortString<5>& code, char c) {
    if (code.Length() < 2) return;
    std::string text = code.Str();
    text[1] = c;
    code = text;
}

void TVxPostalSortRules::AdjustPeriodicalRateLevel(TVxPostalSortTableRec& r) {
    // List number 999999 belongs to the end marker. This test comes before the lookups because
    // they throw when no option record is found.
    if (r.RateCode.Empty() || r.OutCountyRateCode.Empty() || r.ListNumber >= 999999) return;
    const bool deflection = MeetsDeflectionStandards(r.ListNumber);
    // NewRateLevels is shared by the whole rules object, so it tells the result for the record
    // adjusted last.
    NewRateLevels = MailedAfterRateChange(otUsps3541);
    if (r.RateCode.At(2) == 'B' && NewRateLevels && !deflection) {
        if (r.RateCode == "BB") r.RateCode = "BS";
        else SetSecondCharacter(r.RateCode, 'D');
    }
    // A record that loses Machinable here cannot gain DeflectionFlag below, since that needs
    // deflection to be true.
    if (r.Machinable && NewRateLevels && !deflection) r.Machinable = false;
    r.DeflectionFlag = !r.Machinable && deflection && r.OutCountyRateCode == "5B";
}

void TVxPostalSortRules::AdjustFlatsRateLevel(TVxPostalSortTableRec& r) {
    if (r.ListNumber >= 999999) return;
    const TVxSortFlags* flags = ctx_.OptionsList->CurrentSortFlags();
    // Returns before the statement lookup, so these records need no 3602 record and leave
    // NewRateLevels as it was.
    if (MailClass == 2 && Shape == 0 && flags && !flags->Machinable) return;
    NewRateLevels = MailedAfterRateChange(otUsps3602);
    const bool deflection = MeetsDeflectionStandards(r.ListNumber);
    // The shape is tested only after both lookups, so letters and parcels also set NewRateLevels
    // and also raise when an option record is missing.
    if (Shape != 0 || !NewRateLevels || deflection) return;
    if (r.RateCode == "CR" || r.RateCode == "HD+" || r.RateCode == "HD" || r.RateCode == "WS") return;
    if (r.AutomationFlag) {
        r.AutomationFlag = false;
        SetSecondCharacter(r.RateCode, 'D');
    } else {
        // Entry code 3, printed "BMC", is kept; every other code falls back to 0, printed "Basic".
        if (r.EntryCode != 3) r.EntryCode = 0;
        r.RateCode = "MD";
    }
}
