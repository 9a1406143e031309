// The frame of the Marketing Mail qualification report.
#include "presort/outputs/VxQualificationMarketing.h"

#include <algorithm>

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/outputs/VxFixedText.h"

// As in the First-Class report, current sort flags must exist and a missing statement section
// leaves s_ null.
TVxMarketingReport::TVxMarketingReport(TVxQualificationBuild& build, bool letters)
    : b_(build), t_(build.Table), f_(*build.Ctx.OptionsList->CurrentSortFlags()), letters_(letters) {
    const TVxPostalSortOptionsList& options = *build.Ctx.OptionsList;
    if (options.HasSection(otUsps3602)) s_ = options.CurrentAs<TVxUSPS3602Data>(otUsps3602);
    const TVxPostalSortRules& rules = *build.Ctx.SortRules;
    // Machinable is tested first, so such flats keep that layout at any weight. A piece exactly at
    // SixOunceBreak already counts as heavy.
    flatsLayout_ = f_.Machinable                        ? FlatsLayout::Machinable
                   : f_.PieceWeight >= rules.SixOunceBreak ? FlatsLayout::Heavy
                                                         : FlatsLayout::Light;
}

void TVxMarketingReport::MoveTo(std::size_t index) {
    i_ = index;
    t_[i_]->SpareValueD = static_cast<std::int32_t>(i_);
}

void TVxMarketingReport::StepOverPseudoRecords() {
    while (Skipped(Current()) && i_ < Last()) MoveTo(i_ + 1);
}

// With AEPNOPS sections each section is handled as a list of its own; group tests, notices and
// headers should all take the number from here.
std::int32_t TVxMarketingReport::ListNo(const Rec& r) const {
    return f_.AepnopsSections ? r.AepnopsListNumber : r.ListNumber;
}

void TVxMarketingReport::ResetGroup() {
    line_ = page_ = group_ = summary_ = summaryFss_ = pallet_ = palletFss_ = grandPallet_ = grandPalletFss_ = Counts{};
    running_ = 0;
    palletWeight_ = grandPalletWeight_ = 0;
    palletsWritten_ = false;
    b_.LineNo = 0;
    pageNo_ = 0;
    routePieces_ = false;
    firstLineOfContainer_ = true;
}

// Each pass handles one rate-code group of a list. The detail methods must move i_ beyond the
// group, or the loop would start the same group again.
void TVxMarketingReport::Run() {
    if (t_.empty()) return;
    MoveTo(0);
    while (!IsEndMarker(Current())) {
        StepOverPseudoRecords();
        listNo_ = ListNo(Current());
        ResetGroup();
        if (!ListQualifies(b_.Ctx, listNo_)) {
            AddListNotice(b_, listNo_, "                to meet Marketing Mail requirements.");
            while (ListNo(Current()) == listNo_ && i_ < Last()) MoveTo(i_ + 1);
            listNo_ = ListNo(Current());
            ResetGroup();
        }
        // The list behind a notice may fail as well, or there may be none. Going round again gives
        // it its own notice or ends the loop.
        if (IsEndMarker(Current()) || !ListQualifies(b_.Ctx, listNo_)) continue;
        if (!s_) return;
        groupCode_ = Current().LabelMarks.Str();
        subtitle_ = (letters_ ? "Letters " : "Flats ") + Current().DmmNotes.Str();
        if (letters_) {
            // The list's own weight record decides whether its letters are light.
            const TVxWeightRecord* w = b_.Ctx.OptionsList->FindWeightRecord(listNo_);
            // A list without a weight record falls back on the piece weight of the sort flags. A
            // weight equal to the limit is still light.
            light_ = (w ? w->PieceWeight : f_.PieceWeight) <= b_.Ctx.SortRules->LetterMaxWeight;
        }
        AddPageHeader("Detail");
        // RouteListing later reads the records from here up to where the detail section stopped,
        // so this must be stored before i_ moves.
        groupStart_ = i_;
        if (letters_) LettersDetail();
        else FlatsDetail();
        if (routePieces_) RouteListing();
    }
}

void TVxMarketingReport::AddPageHeader(const std::string& kind) {
    ++pageNo_;
    b_.Add(" ");
    const std::string title = Fit("USPS Qualification Report", 25) + std::string(14, ' ') + "Mailer: " +
                              Fit(s_->MailingAgentLines[0].View(), 35) + "   " + "List: " + Right(listNo_, 3) +
                              std::string(25, ' ') + "Page: " + Right(pageNo_, 4);
    b_.TitleLength = title.size();
    b_.Add(title);
    b_.Add("Entry: " + Fit(s_->UnnamedText45.Str() + " " + f_.EntryZip.Str(), 41) + "Permit: " +
           Fit(s_->MailingPostOffice.View(), 15) + "Date: " + s_->MailingDate.Str());
    b_.Add("Marketing Mail Sort: " + subtitle_);
    b_.Add(" ");
    if (kind == "CarRoute") {
        b_.Add("Zip Code  Postal Route   Del Pts Mailed to    Total Active Del  Percent");
    } else if (letters_) {
        const Rec& r = Current();
        // With the flag set, the headings follow the remembered pair of values and not the record
        // at i_.
        if (headingFromLastRecord_) LettersHeadings(lastA_, lastM_);
        else LettersHeadings(r.AutomationFlag, r.Machinable);
    } else {
        FlatsHeadings();
    }
    b_.Add(" ");
}

// An unknown category returns the description of the call before, which is why RouteListing clears
// it first. For "HD" the count decides: 130 pieces give the 125 text, 40 pieces the 25% text.
std::string TVxMarketingReport::RouteDescription(std::string_view category, std::int64_t mailed, bool residential) {
    const std::string c = vxrt::TrimRight(category);
    if (c == "WS") routeDescription_ = residential ? "90% Residential Saturation" : "Saturation";
    else if (c == "HD") routeDescription_ = mailed >= 125 ? "High Density 125 or greater" : "High Density 25% or greater";
    else if (c == "HD+") routeDescription_ = "High Density Plus";
    else if (c == "CR") routeDescription_ = "Basic Postal Route";
    return routeDescription_;
}

// Sorts pointers to the group's records by ZIP and route, leaving the table's own order alone, and
// adds up the pieces of each route until the key changes.
void TVxMarketingReport::RouteListing() {
    std::vector<const Rec*> scratch;
    for (std::size_t k = groupStart_; k < i_; ++k)
        if (!letters_ || t_[k]->PackageLevel <= 3) scratch.push_back(t_[k]);
    // The end record closes the last route.
    scratch.push_back(t_.back());
    // The end record is sorted along with the others and has to come out last, because the loop
    // below stops at the final entry without counting it.
    std::stable_sort(scratch.begin(), scratch.end(),
                     [](const Rec* a, const Rec* b) { return CompareByZipAndRoute(*a, *b) < 0; });
    const std::size_t last = scratch.size() - 1;
    std::size_t k = 0;
    auto stepOver = [&] {
        if (!letters_)
            while (IsPseudoRecord(*scratch[k]) && k < last) ++k;
    };
    stepOver();
    std::string key, category;
    int level = 0;
    std::int64_t deliveries = 0, mailed = 0;
    bool residential = false, written = false;
    auto newRoute = [&](const Rec& r) {
        key = RouteKey(r);
        level = r.PackageLevel;
        deliveries = r.RouteDeliveries;
        mailed = 0;
        category = r.RateCode.Str();
    };
    newRoute(*scratch[k]);
    routeDescription_.clear();
    b_.LineNo = 0;
    AddPageHeader("CarRoute");
    // Lines count from 0: the one at 86 gets the version text, the others up to the page length
    // are blank.
    auto fillPage = [&] {
        while (b_.LineNo < QualPageLines) b_.Add(b_.LineNo == 86 ? b_.VersionText : " ");
    };
    while (k < last && ListNo(*scratch[k]) == listNo_ && scratch[k]->LabelMarks.View() == groupCode_) {
        const Rec& r = *scratch[k];
        // Only package levels below 4 are route bundles. The sum is widened to 64 bits before the
        // two piece counts are added.
        if (RouteKey(r) == key && level < 4) mailed += std::int64_t{r.Pieces} + r.OutCountyPieces;
        residential = r.RouteFlag;
        // For letters the category comes from the route's last record, for flats from its first,
        // as newRoute set it.
        if (letters_) category = r.RateCode.Str();
        ++k;
        stepOver();
        const Rec& n = *scratch[k];
        // A route is written once the next key differs: records of 60 and 70 pieces give one line
        // with 130. Written earlier, the line would miss later bundles of the same route.
        if (RouteKey(n) != key && level < 4) {
            b_.Add(RouteLineText(key, mailed, deliveries, RouteDescription(category, mailed, residential)));
            written = true;
            if (b_.LineNo >= 80) {
                fillPage();
                b_.LineNo = 0;
                AddPageHeader("CarRoute");
            }
        }
        // Into another list the old route is kept, since the loop ends there anyway.
        if (RouteKey(n) != key && ListNo(n) == listNo_) newRoute(n);
    }
    if (!written) {
        b_.Add(" ");
        b_.Add("No Saturation Sacks in this List");
    }
    fillPage();
}

void BuildMarketingFlatsReport(TVxQualificationBuild& build) { TVxMarketingReport(build, false).Run(); }
void BuildMarketingLettersReport(TVxQualificationBuild& build) { TVxMarketingReport(build, true).Run(); }
