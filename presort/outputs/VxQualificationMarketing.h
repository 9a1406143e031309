// The Marketing Mail qualification report's frame, shared by its flats and
// letters bodies: the walk by rate-code group, the page header, the notice
// pages and the carrier-route listing behind a group with route pieces.
// Each shape's detail section lives in its own file.
#pragma once

#include <array>
#include <string>

#include "presort/core/VxOptionTables.h"
#include "presort/core/VxSortFlags.h"
#include "presort/outputs/VxQualificationReport.h"

// The frame and the detail sections work on the same state. Run sets the list number, the group
// code and the group's first index, then calls one detail section, which has to leave i_ behind
// the group. An object serves one report of one shape.
class TVxMarketingReport {
public:
    using Rec = TVxPostalSortTableRec;
    // Pieces per rate column 1 to 12 (entry 0 unused).
    using Counts = std::array<std::int64_t, 21>;

    // Keeps references to the build, its table and the sort flags, so all of them must outlive the
    // report.
    TVxMarketingReport(TVxQualificationBuild& build, bool letters);
    void Run();

private:
    // Frame.
    std::size_t Last() const { return t_.size() - 1; }
    // Needs a table with at least one record; Run returns before the first use if there is none.
    const Rec& Current() const { return *t_[i_]; }
    void MoveTo(std::size_t index);
    // Letters also pass over records at container level 0, which flats keep.
    bool Skipped(const Rec& r) const { return IsPseudoRecord(r) || (letters_ && r.ContainerLevel == 0); }
    void StepOverPseudoRecords();
    std::int32_t ListNo(const Rec& r) const;
    // Both parts are needed, as the same group code can occur in more than one list.
    bool InGroup(const Rec& r) const { return ListNo(r) == listNo_ && r.LabelMarks.View() == groupCode_; }
    void ResetGroup();
    void AddPageHeader(const std::string& kind);
    // The footer goes first, while LineNo still holds the count of the page being closed.
    void NewDetailPage() {
        AddQualPageFooter(b_);
        b_.LineNo = 0;
        AddPageHeader("Detail");
    }
    void RouteListing();
    std::string RouteDescription(std::string_view category, std::int64_t mailed, bool residential);

    // Flats detail.
    enum class FlatsLayout { Machinable, Heavy, Light };
    int FlatsColumn(const Rec& r) const;
    bool IsFlatsRouteCategory(std::string_view category) const;
    void FlatsHeadings();
    void FlatsDetail();
    std::string FlatsCells(const Counts& c, bool sideBySide) const;
    void FlatsPalletTotal();
    void FlatsRateSummary(const Counts& counts, const Counts& fss, const std::string& countText,
                          const std::string& weightText);
    void TakeFlatsBundle(const Rec& r);

    // Letters detail.
    enum LettersLayout { Automation, Machinable, Presorted };
    int LettersColumn(const Rec& r) const;
    bool LineLayout(int layout) const;
    bool GroupTotalsLayout(int layout) const;
    void LettersHeadings(bool automation, bool machinable);
    void LettersDetail();
    std::string LettersCells(int layout, const Counts& c, bool trailing) const;
    void LettersRateSummary();

    TVxQualificationBuild& b_;
    const TVxQualTable& t_;
    const TVxSortFlags& f_;
    // Null when the options have no 3602 section. AddPageHeader reads it unchecked, so Run must
    // return before the first header in that case.
    const TVxUSPS3602Data* s_ = nullptr;
    const bool letters_;

    // The current group is the range from groupStart_ up to, but not including, i_ once its detail
    // section is done.
    std::size_t i_ = 0, groupStart_ = 0;
    // Holds what ListNo returns, so it is a section number when AEPNOPS sections are in use; do
    // not compare it with ListNumber directly.
    std::int32_t listNo_ = 0;
    std::string groupCode_, subtitle_;
    std::uint32_t pageNo_ = 0;
    // routePieces_ is cleared for each group, and a route listing follows only if it is set by the
    // time the detail section returns.
    bool routePieces_ = false, firstLineOfContainer_ = true;
    std::string routeDescription_;

    // Flats.
    FlatsLayout flatsLayout_ = FlatsLayout::Machinable;
    // ResetGroup clears all of these together before a group starts; a counter added here has to
    // be added there too, or it would carry pieces into the next group.
    Counts line_{}, page_{}, group_{}, summary_{}, summaryFss_{}, pallet_{}, palletFss_{}, grandPallet_{},
        grandPalletFss_{};
    std::int64_t running_ = 0;
    double palletWeight_ = 0, grandPalletWeight_ = 0;
    bool palletsWritten_ = false;
    std::string containerLevel_, containerDest_, bundleLevel_, bundleDest_, zips_, lastBundleLevel_, lastBundleDest_;
    std::int32_t bundleLabel_ = 0, containerLabel_ = 0;
    int sectionType_ = 0;

    // Letters.
    bool light_ = true, lastA_ = false, lastM_ = false, headingFromLastRecord_ = false;
    std::string traySize_, groupDest_;
    std::int32_t containerNo_ = 0;
};
