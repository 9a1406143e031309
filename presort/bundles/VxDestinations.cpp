// Label destinations and the destination sort key of a record.
#include "presort/bundles/VxDestinations.h"

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/core/VxPostalTables.h"

namespace {

using SpecialTest = bool (TVxPostalTables::*)(std::string_view, std::string_view) const;

// The special destination record of the ZIP at a level, Periodicals class first; 0 when none.
std::int32_t SpecialEntry(const TVxPostalTables& tables, std::string_view zip, SpecialTest isSpecial,
                          std::string_view level) {
    // The order decides: a ZIP that is special in both classes gets the entry of class P, and S is
    // asked only when P says no.
    for (const char* cls : {"P", "S"})
        if ((tables.*isSpecial)(zip, cls)) return tables.GetOverrideIndex(zip, level, cls);
    return 0;
}

// A special entry overrides the numbered destination, so number counts only when there is none. A
// number of 0 or less then gives an empty text instead of a table lookup.
std::string SpecialOrBaseCode(const TVxPresortContext& ctx, std::string_view zip, std::int32_t number,
                              SpecialTest isSpecial, std::string_view level) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    if (const std::int32_t special = SpecialEntry(tables, zip, isSpecial, level)) {
        std::string name, code, tag;
        tables.GetSpecialDestination(special, name, code, tag);
        return code;
    }
    return number > 0 ? tables.GetDestinationPart2(number) : std::string();
}

}  // namespace

std::string GetAdcDestination(const TVxPresortContext& ctx, std::string_view zip, std::int32_t adcNumber) {
    return SpecialOrBaseCode(ctx, zip, adcNumber, &TVxPostalTables::IsSpecialAdc, "A");
}

std::string GetOmxDestination(const TVxPresortContext& ctx, std::string_view zip, std::int32_t omxNumber) {
    return SpecialOrBaseCode(ctx, zip, omxNumber, &TVxPostalTables::IsSpecialOmx, "O");
}

// Fills name and zipLine from the special entry if the ZIP has one; otherwise it builds the shape,
// class and kind that select the regular facility.
void GetMixedAdcDestination(const TVxPresortContext& ctx, std::string_view zip, bool automation, int mode,
                            std::string& name, std::string& zipLine) {
    const TVxPostalTables& tables = *ctx.PostalTables;
    std::string code, tag;
    if (const std::int32_t special = SpecialEntry(tables, zip, &TVxPostalTables::IsSpecialMadc, "M")) {
        // The entry's code goes straight into zipLine, so the special and the regular path fill
        // the same two outputs.
        tables.GetSpecialDestination(special, name, zipLine, tag);
        return;
    }
    const TVxPostalSortRules& rules = *ctx.SortRules;
    const TVxSortFlags* flags = ctx.OptionsList->CurrentSortFlags();
    // Without current sort flags the mail counts as not machinable.
    const bool machinable = flags && flags->Machinable;
    const char shape = rules.Shape == 0 ? 'F' : 'L';
    const char mailClass = rules.MailClass == 0 ? 'F' : rules.MailClass == 1 ? 'P' : 'S';
    std::string kind;
    // Class F needs automation, machinable and letter shape together for "A"; the other classes
    // need automation alone, or machinable letters. An automation letter that is not machinable is
    // therefore "NA" in class F but "A" in class P.
    if (mailClass == 'F') kind = automation && machinable && shape == 'L' ? "A" : "NA";
    else kind = automation || (machinable && shape == 'L') ? "A" : "NA";
    // Must follow the choice above, since it replaces it: Shape 0, MailClass 2 and automation
    // without machinable first gives "A" and ends as "NM".
    if (shape == 'F' && mailClass == 'S' && !machinable) kind = "NM";
    const std::int32_t n = vxrt::StrToIntSafe(tables.GetMixedAdcIndex(zip, shape, mailClass, kind, mode != 0));
    name = tables.GetDestinationPart1(n);
    zipLine = tables.GetDestinationPart2(n);
}

void GetDestinationSortKey(const TVxPresortContext& ctx, const TVxPostalSortTableRec& r, int level,
                           std::int32_t& number, TVxDestinationKey& key) {
    // For other levels number and key keep what the caller had in them.
    if (level != 13 && level != 15 && level != 16 && level != 17) return;
    // Tested before any lookup: the end marker gets fixed high values in both parts instead of a
    // destination of its own.
    if (IsEndMarker(r)) {
        number = 999999;
        key.Text = "ZZZ";
        return;
    }
    const TVxPostalTables& tables = *ctx.PostalTables;
    const TVxPostalSortTable& table = *ctx.SortTable;
    if (table.UseSpecialDestinations) {
        const char* letter = level == 13 ? "S" : level == 15 ? "A" : level == 16 ? "O" : "M";
        // Only the first five characters of the ZIP are looked up. The class is a single char
        // without a terminator, hence the view with an explicit length of 1.
        number = tables.GetOverrideIndex(vxrt::Copy(r.Zip.View(), 1, 5), letter,
                                         std::string_view(&table.SpecialClassLetter, 1));
        std::string code, tag;
        // Here the key text is the destination's name; the regular path below uses the second part
        // of the destination instead.
        tables.GetSpecialDestination(number, key.Text, code, tag);
        return;
    }
    if (level == 17) {
        std::string name, zipLine;
        // Looks up the record's entry ZIP, not its own, and a mixed record counts as automation.
        // The name is not used in the key.
        GetMixedAdcDestination(ctx, r.EntryZip.View(), r.AutomationFlag || r.MixedFlag, 1, name, zipLine);
        // A facility without a numeric ZIP line sorts as destination 0.
        number = vxrt::StrToIntSafe(vxrt::Trim(zipLine));
        key.Text = zipLine;
        return;
    }
    // Level 17 has returned above, so the last choice can only be level 16.
    number = level == 13 ? r.ScfNumber : level == 15 ? r.AdcNumber : r.OmxNumber;
    key.Text = tables.GetDestinationPart2(number);
}
