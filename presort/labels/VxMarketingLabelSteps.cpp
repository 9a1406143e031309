// Steps the Marketing Mail label runs share.
#include "presort/labels/VxMarketingLabelSteps.h"

#include "presort/containers/VxClosingSteps.h"
#include "presort/containers/VxLabelHelpers.h"
#include "presort/core/VxOptionTables.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalTables.h"
#include "presort/core/VxRuntime.h"
#include "presort/core/VxSortFlags.h"

namespace {

using Rec = TVxPostalSortTableRec;

// Works out one record's destination entry and writes it straight into that record. The level
// tests are fixed in the constructor. Run then applies the mailing's own entry first and the
// additional facility second, so a later step can replace the EntryCode and EntryZip of an earlier
// one. The object holds references to the context and the record, so it must not outlive either.
class EntryLevel {
public:
    EntryLevel(TVxPresortContext& ctx, Rec& r, char shape)
        : ctx_(ctx), r_(r), shape_(shape), options_(*ctx.OptionsList), flags_(*options_.CurrentSortFlags()),
          mailingEntry_(flags_.EntryZip.Str()),
          ddu_(options_.IsEntryOfficeZip(r.Zip.View(), r.ListEntryZip.View()) && r.ContainerLevel <= 7 &&
               r.PackageLevel <= 3),
          scfLevels_(r.ContainerLevel < 15 && r.PackageLevel < 9),
          ndcLevels_(r.ContainerLevel < 17 && r.PackageLevel < 11),
          scfList_(options_.IsScfZipStandard(r.Zip.View())) {}

    // The facility can add up to two entries after the mailing's: its own, unless UseDefaultPoe is
    // set, and then its origin office's. When both run, the origin is worked out last and its
    // values stand.
    void Run() {
        MailingEntry();
        if (r_.EntryRecordNumber == 0) return;
        const TVxEPOSWeights* facility = options_.FindApoeRecord(r_.EntryRecordNumber);
        if (!facility) return;
        const std::int32_t kind = facility->MailEntryTypeId;
        if (!facility->UseDefaultPoe) FacilityEntry(kind, FirstFive(facility->PoeZip));
        if (facility->CreateDropShipmentForm) OriginEntry(kind, FirstFive(facility->DropShipmentZip));
    }

private:
    // Trims before cutting, so leading blanks do not use up the five characters: " 12345-6789"
    // gives "12345".
    static std::string FirstFive(std::string_view zip) { return std::string(vxrt::Copy(vxrt::Trim(zip), 1, 5)); }

    // EntryZip and both home flags worked out against `zip`.
    void SetEntry(const std::string& zip, std::string_view scfFallbackZip) {
        r_.EntryZip = zip;
        CompareHomeScf(ctx_, r_, zip, scfFallbackZip);
        CompareHomeAdc(ctx_, r_, zip, 'S', shape_);
    }

    bool SameNdc(std::string_view zip) const {
        try {
            return ctx_.PostalTables->SameZip3Group(r_.Zip.View(), zip, r_.AutomationFlag);
        } catch (const EConvertError&) {
            return false;  // a ZIP that is no number shares no NDC
        }
    }

    // DDU, else SCF on the SCF levels of a home SCF or a listed SCF ZIP.
    void DduOrScf(bool scfCondition) {
        // When neither test holds, EntryCode keeps its earlier value and is not reset to 0.
        // Callers that ask for a non-zero code afterwards therefore also accept one set by an
        // earlier step.
        if (ddu_) r_.EntryCode = 1;
        else if (scfCondition && scfLevels_) r_.EntryCode = 2;
    }

    void DduOrNdc(std::string_view zip) {
        if (ddu_) r_.EntryCode = 1;
        else if (SameNdc(zip) && ndcLevels_) r_.EntryCode = 3;
    }

    bool CarrierRouteLevels() const { return r_.ContainerLevel <= 7 && r_.PackageLevel <= 3; }

    void MailingEntry() {
        const char deliveredTo = flags_.EntryLevel.Empty() ? ' ' : flags_.EntryLevel.At(1);
        // Container level 7 with package level 3 can still be DDU, while package level 4 cannot,
        // as ddu_ already includes both limits.
        if (deliveredTo == 'D' && ddu_) {
            r_.EntryCode = 1;
            SetEntry(mailingEntry_, mailingEntry_);
        }
        // A listed SCF ZIP enters this block whatever the delivery level, so a 'D' mailing whose
        // group fails the DDU test can still get code 2.
        if (deliveredTo == 'S' || scfList_) {
            DduOrScf(r_.HomeScfFlag || scfList_);
            if (r_.EntryCode != 0) SetEntry(mailingEntry_, mailingEntry_);
        }
        if (deliveredTo == 'B') DduOrNdc(mailingEntry_);
    }

    void FacilityEntry(std::int32_t kind, const std::string& zip) {
        // Unlike ddu_, this asks only for the levels: a facility of kind 1 needs no match between
        // the group's ZIP and an entry office.
        if (kind == 1 && CarrierRouteLevels()) {
            r_.EntryCode = 1;
            SetEntry(zip, zip);
        }
        if (kind == 2 || scfList_) {
            DduOrScf(r_.HomeScfFlag || scfList_);
            if (r_.EntryCode != 0) SetEntry(zip, zip);
        }
        if (kind == 4) {
            DduOrNdc(zip);
            r_.EntryZip = zip;
        }
    }

    // The origin office of a facility: its home SCF falls back on the
    // mailing's entry ZIP, and its NDC level asks for a shared NDC with the
    // origin, as the facility's own entry does.
    void OriginEntry(std::int32_t kind, const std::string& zip) {
        if (kind == 1 && CarrierRouteLevels()) {
            r_.EntryCode = 1;
            SetEntry(zip, mailingEntry_);
        }
        if (kind == 2 || scfList_) {
            // Passing true drops the home SCF condition, so below the DDU test the container and
            // package levels alone decide on code 2.
            DduOrScf(true);
            if (r_.EntryCode != 0) {
                r_.EntryZip = zip;
                // Only the home SCF is compared again here; the home ADC flag stays as the earlier
                // steps left it.
                CompareHomeScf(ctx_, r_, zip, mailingEntry_);
            }
        }
        if (kind == 4) {
            DduOrNdc(zip);
            // The ZIP is stored even when no level was reached, so EntryZip can be set while
            // EntryCode is still 0.
            r_.EntryZip = zip;
        }
    }

    TVxPresortContext& ctx_;
    Rec& r_;
    const char shape_;
    const TVxPostalSortOptionsList& options_;
    const TVxSortFlags& flags_;
    const std::string mailingEntry_;
    // Members are initialised in declaration order, and flags_ needs options_ just as
    // mailingEntry_ needs flags_. Keep that order when adding or moving members.
    const bool ddu_, scfLevels_, ndcLevels_, scfList_;
};

}  // namespace

void AssignMarketingEntryLevel(TVxPresortContext& ctx, Rec& record, char shape) {
    // A code that is already set wins, so a second call on the same record changes nothing once a
    // level was found.
    if (record.EntryCode != 0) return;
    EntryLevel(ctx, record, shape).Run();
}

const TVxPostalSectionRecord& ListSectionOf(TVxPresortContext& ctx, const Rec& record) {
    // Static because the function returns a reference: records with a negative list number share
    // this one empty section.
    static const TVxPostalSectionRecord none;
    const std::int32_t list =
        ctx.OptionsList->CurrentSortFlags()->AepnopsSections ? record.AepnopsListNumber : record.ListNumber;
    return list < 0 ? none : ctx.SectionList->Ensure(list);
}

const char* HighDensityRate(const Rec& record) { return record.RoutePieceTotal >= 299 ? "HD+" : "HD"; }

std::string RouteLetterAndDigits(const Rec& record) {
    const std::string_view route = record.CarrierRoute.View();
    return std::string(vxrt::Copy(route, 1, 1)) + " " + std::string(vxrt::Copy(route, 2, 3));
}

std::string CityText(const TVxPostalTables& tables, std::string_view zip) {
    try {
        return tables.GetText32ByIndex(zip);
    } catch (const EConvertError&) {
        return {};
    }
}

// Cuts first and pads second, so the result keeps one width: "123" gains seven blanks and a longer
// text loses its tail.
std::string Padded10(std::string_view text) { return vxrt::PadRight(vxrt::Copy(text, 1, 10), 10); }

std::string CarrierRouteEndorsement(const Rec& record) {
    switch (record.PackageLevel) {
        case 1: return "ECRWSS**" + RouteLetterAndDigits(record);
        case 2: return "ECRWSH**" + RouteLetterAndDigits(record);
        case 3: return "ECRLOT**" + RouteLetterAndDigits(record);
        default: return {};
    }
}

// RateCode and the entry fields are not copied, so a rebuilt sort keeps the newly worked-out
// values for them.
void RestoreLabelTexts(Rec& record, const Rec& stored, bool withSecondRouteText) {
    record.RateLevel = stored.RateLevel;
    record.ContainerRateLevel = stored.ContainerRateLevel;
    record.LabelDestination = stored.LabelDestination;
    record.LabelZip5 = stored.LabelZip5;
    record.LabelContent = stored.LabelContent;
    record.EndorsementLine = stored.EndorsementLine;
    record.LabelText = stored.LabelText;
    if (withSecondRouteText) record.LabelTextCopy = stored.LabelTextCopy;
    record.LabelZip = stored.LabelZip;
    record.DmmNotes = stored.DmmNotes;
    record.SequenceType = stored.SequenceType;
}
