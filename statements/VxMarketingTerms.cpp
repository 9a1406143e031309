/*
 * Works out the terms that place a record on a statement line, and tallies the containers of a
 * list. A MarketingTerms is built once for a list from rules, flags, weight and mailing date, and
 * is then asked about one record after another; the free functions need only a record or its
 * level. ContainerTally carries state between records, so each list needs a new one, fed in table
 * order.
 */
#include "statements/VxMarketingTerms.h"

#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxRuntime.h"
#include "statements/VxStatementDocument.h"

namespace statement {

MarketingTerms::MarketingTerms(const TVxPostalSortRules& rules, const TVxSortFlags& flags, double pieceWeight,
                               const TVxUSPS3602Data& statement)
    : Letters(rules.Shape == 1),
      Flats(rules.Shape == 0),
      AutomationList(Automation(flags)),
      FssAutomation(statement::FssAutomation(flags)),
      Weight(pieceWeight),
      LetterMax(rules.LetterMaxWeight),
      Breakpoint(rules.PiecePoundBreak),
      LowerBreakpoint(rules.MarketingLetterMaxWeight),
      MaxWeight(MaximumWeight(rules, statement)),
      FlagE(CmmFlag(statement) && pieceWeight <= 0.125) {}

double MaximumWeight(const TVxPostalSortRules& rules, const TVxUSPS3602Data& statement) {
    // Parsed once, on first use. The test is strict, so a mailing dated on that day still has the
    // first limit.
    static const TDateTime changed = vxrt::StrToDateLenient("07/11/2026");
    return vxrt::StrToDateLenient(statement.MailingDate.View()) > changed ? rules.NewFlatWeightLimit : rules.FlatWeightLimit;
}

bool MarketingTerms::Barcoded(const Rec& r) const {
    return AutomationCompatible(r) || (FssAutomation && BundleLevel(r) == 4 && !Trimmed(FssText(r)).empty());
}

int MarketingTerms::CarrierRouteBlock(const Rec& r) const {
    const bool autoPiece = AutomationCompatible(r) && AutomationList;
    // An automation piece over the letter maximum falls through to block 2, if its weight is above
    // the breakpoint and within the maximum.
    if (autoPiece && Weight <= LetterMax) return 0;
    if (!autoPiece && Weight <= Breakpoint) return 1;
    if (Barcoded(r) && AutomationList && Weight > Breakpoint && Weight <= MaxWeight) return 2;
    return -1;
}

bool IsOneOf(std::string_view text, std::initializer_list<std::string_view> texts) {
    for (std::string_view t : texts)
        if (text == t) return true;
    return false;
}

bool IsLetterRouteLevel(std::string_view level) { return IsOneOf(level, {"WS", "HD", "HD+", "CR"}); }

bool IsFlatRouteLevel(std::string_view level) { return IsOneOf(level, {"WS", "HD", "HD+", "CR", "HD2", "CR2"}); }

int CarrierRouteRow(const Rec& r, bool flats) {
    const std::string_view level = RateLevel(r);
    if (level == "WS") return TMarked(r) ? 4 : 0;
    if (level == "HD+") return 1;
    if (level == "HD" || (flats && level == "HD2")) return 2;
    if (level == "CR" || (flats && level == "CR2")) return 3;
    return -1;
}

void ContainerTally::Count(const Rec& r, std::array<std::int32_t, 6>& counts, std::int32_t& looseBundles) {
    if (r.ContainerNumber != lastContainer_) {
        lastContainer_ = r.ContainerNumber;
        // Resets the bundle, so equal bundle numbers in neighbouring containers count as two.
        lastBundle_ = -1;
    }
    // The insert comes first, so a container's first record decides whether it is counted.
    if (counted_.insert(r.ContainerNumber).second && ContainerFlag(r) > 0 && ContainerKind(r) <= 5)
        ++counts[ContainerKind(r)];
    if (ContainerFlag(r) < 0 && BundleNumber(r) != lastBundle_) {
        lastBundle_ = BundleNumber(r);
        ++looseBundles;
    }
}

}  // namespace statement
