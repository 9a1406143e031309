// The mailroom report: its reader, page model and page order.
#include "presort/outputs/VxMailroomReport.h"

#include "presort/bundles/VxRecordSplits.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"
#include "presort/core/VxPostalSortTable.h"
#include "presort/outputs/VxFixedText.h"
#include "presort/outputs/VxMailroomBody.h"
#include "presort/outputs/VxMailroomLists.h"
#include "presort/outputs/VxPrintOrderKey.h"
#include "presort/outputs/VxSortFlagNames.h"

namespace {

// Builds the title line from the list name, the date and the page number, so PageNumber must
// already be raised for the new page. Mail class 1 takes the issue date from the 3541 data, class
// 0 the mailing date from the 3600 data and the other classes that from the 3602 data. Without
// such a record the date stays blank and the title is still written.
std::string Title(const TVxStatsReportBuild& b) {
    const TVxPostalSortOptionsList& options = *b.Ctx.OptionsList;
    const std::uint8_t mailClass = b.Ctx.SortRules->MailClass;
    const TVxSortFlags& f = *options.CurrentSortFlags();
    std::string date;
    if (mailClass == 1) {
        if (const auto* s = options.CurrentAs<TVxUSPS3541Data>(otUsps3541)) date = s->IssueDate.Str();
    } else if (const auto* s = options.CurrentAs<TVxUSPS3602Data>(mailClass == 0 ? otUsps3600 : otUsps3602)) {
        date = s->MailingDate.Str();
    }
    static const char* const titles[] = {"FC Mailroom Report - ", "2C Mailroom Report - ", "3C Mailroom Report - "};
    char page[16];
    std::snprintf(page, sizeof page, "%5u", b.PageNumber);
    // The clamp keeps the index inside the three titles: a mail class of 3 or more shares the "3C"
    // title.
    return std::string(titles[std::min<int>(mailClass, 2)]) + Fit(f.ListName.View(), 30) +
           Fit(mailClass == 1 ? " ISSUE: " : " MAILED: ", 9) + Fit(date, 10) + "     Page: " + page;
}

// Shapes other than 0 and 1 get an empty string. The page header still adds it as a line, so the
// header is equally high for each shape.
std::string ColumnHeader(const TVxStatsReportBuild& b) {
    const TVxSortFlags& f = *b.Ctx.OptionsList->CurrentSortFlags();
    switch (b.Ctx.SortRules->Shape) {
        case 0:
            return NoContainerColumn(f)
                       ? "Package Description              Labels  Papers  Package  Order  Tub Sack  Palt    NC Auto"
                       : "Package Description              Labels  Papers  Package  Order  Tub Sack  Palt       Auto";
        case 1: return "Package Description              Labels  Papers  Package  Order  Tub   Sack            Auto";
        default: return {};
    }
}

// The insert names of the current section, up to three a line.
void AddInsertNames(TVxStatsReportBuild& b) {
    const TVxPostalSortOptionsList& options = *b.Ctx.OptionsList;
    const TVxSortFlags& f = *options.CurrentSortFlags();
    // The same cursor goes to every GetInsertName call and is never moved here; an empty name
    // marks the end of the names.
    std::int32_t cursor = 0;
    std::string name;
    // One name is read ahead, so the loop knows whether a line has to be opened at all. A section
    // without names adds nothing; seven names give lines of three, three and one.
    options.GetInsertName(b.InsertId, b.SubListNumber, cursor, name);
    // Pads to 25 characters but never cuts, so a longer name pushes the names after it to the
    // right.
    auto padded = [](const std::string& n) { return n.size() < 25 ? n + std::string(25 - n.size(), ' ') : n; };
    while (!name.empty()) {
        std::string line = padded(name);
        options.GetInsertName(b.InsertId, b.SubListNumber, cursor, name);
        if (!name.empty()) {
            line += "  " + padded(name);
            options.GetInsertName(b.InsertId, b.SubListNumber, cursor, name);
            if (!name.empty()) {
                line += "  " + padded(name);
                options.GetInsertName(b.InsertId, b.SubListNumber, cursor, name);
            }
        }
        if (BlankLineBetweenInsertNames(f)) b.Add(" ");
        b.Add(line);
    }
}

}  // namespace

// Keeps LineCount in step with Lines. LineCount covers the current page only, while Lines grows
// over the whole report; a line pushed past this method would make FillReportPage pad the page too
// far.
void TVxStatsReportBuild::Add(std::string line) {
    Lines.push_back(std::move(line));
    ++LineCount;
}

// Sets only the section fields, not the page state. An empty table leaves them as they were.
void TVxStatsReportBuild::TakeSectionOfFirstRecord() {
    const auto& table = Ctx.SortTable->Records;
    if (table.empty()) return;
    const TVxPostalSortTableRec& r = *table.front();
    ListNumber = r.ListNumber;
    InsertId = r.InsertId;
    SubListNumber = r.SubListNumber;
    CombinedListNumber = r.CombinedListNumber;
    AltListNumber = r.AepnopsListNumber;
}

// Opens a page according to the page header flags in PSCommon: the caller sets a flag before the
// call and clears it afterwards. LineCount is not reset here, so the page before must have been
// closed by FillReportPage. An ordinary header without insert names takes six lines, or seven for
// mail class 1 with its edition line.
void AddReportPageHeader(TVxStatsReportBuild& b) {
    TVxPSCommonDataAndRoutines& common = *b.Ctx.PSCommon;
    const TVxSortFlags& f = *b.Ctx.OptionsList->CurrentSortFlags();
    ++b.PageNumber;
    b.Add(" ");
    const std::string title = Title(b);
    // Kept for FillReportPage, which places the footer relative to the end of this title.
    b.TitleLength = title.size();
    b.Add(title);
    if (b.Ctx.SortRules->MailClass == 1) {
        const auto* s = b.Ctx.OptionsList->CurrentAs<TVxUSPS3541Data>(otUsps3541);
        b.Add(std::string(51, ' ') + "Edition: " + Fit(s ? s->EditionCode.View() : "", 15));
    }
    // Column titles and the list section appear only when no special flag is set. The blocks below
    // are independent, so two flags set together would put both headings on the page.
    const bool ordinary = !common.NotesPageHeader && !common.MixedContainersPageHeader &&
                          !common.ContainerPalletPageHeader && !common.SummaryPageHeader;
    if (ordinary) {
        b.Add(ColumnHeader(b));
        b.Add(" ");
        char section[32];
        std::snprintf(section, sizeof section, "List Section  %3u", static_cast<unsigned>(b.ListNumber));
        b.Add(section);
        AddInsertNames(b);
        b.Add(" ");
    }
    if (common.NotesPageHeader) {
        b.Add(" ");
        b.Add("There are notes for this report. The explanations follow:");
        b.Add(" ");
    }
    if (common.MixedContainersPageHeader) {
        b.Add(" ");
        // An unknown list letter still adds an empty line, which keeps the header's height the
        // same.
        b.Add(b.SpecialList == 'S'   ? std::string(35, ' ') + "Mixed Sacks"
              : b.SpecialList == 'T' ? std::string(35, ' ') + "Mixed Trays"
              : b.SpecialList == 'P' ? std::string(34, ' ') + "Mixed Pallets"
                                     : std::string());
        b.Add(" ");
    }
    if (common.ContainerPalletPageHeader) {
        b.Add(" ");
        const char* unit = b.SpecialList == 'T' ? "Tray" : "Sack";
        std::string line;
        // The pallet list gets no column titles, but its empty line is added all the same. Trays
        // and sacks get four columns side by side, less the last trailing blank.
        if (b.SpecialList != 'P') {
            line = "       ";
            for (int i = 0; i < 4; ++i)
                line += ApcWording(f) ? std::string(unit) + " > APC            " : std::string(unit) + " > Pallet         ";
            line.resize(line.size() - 1);
        }
        b.Add(line);
        b.Add(" ");
    }
    if (common.SummaryPageHeader) {
        b.Add(" ");
        b.Add(ApcWording(f)
                  ? "                                      APC Summary                                             "
                  : "                                     Pallet Summary                                             ");
        b.Add(" ");
    }
}

// Closes the current page and sets LineCount back to 0 for the next one. A page without lines is
// left alone, and one already at 88 lines or more is only reset, with no filler and no footer. The
// footer is written when 85 lines are present, so a page that arrives with 86 or 87 lines gets
// blanks only.
void FillReportPage(TVxStatsReportBuild& b) {
    if (b.LineCount < 1 || b.LineCount >= ReportPageLines) {
        if (b.LineCount >= ReportPageLines) b.LineCount = 0;
        return;
    }
    // Ends the footer five columns before the end of the title: a title of 80 and a version text
    // of 20 give 55 blanks. The sum is signed because a version text longer than the title would
    // wrap an unsigned one; the next line then starts the footer at the left edge.
    const long blanks = static_cast<long>(b.TitleLength) - static_cast<long>(b.VersionText.size()) - 5;
    const std::string footer = std::string(blanks > 0 ? static_cast<std::size_t>(blanks) : 0, ' ') + b.VersionText;
    while (b.LineCount < ReportPageLines) b.Add(b.LineCount == 85 ? footer : " ");
    b.LineCount = 0;
}

void BuildStatsReport(TVxPresortContext& ctx, const std::string& versionText, std::vector<std::string>& lines) {
    // The build appends behind what `lines` already holds. LineCount starts at 0, so the "[Stats
    // Report]" line does not count towards the first page.
    TVxStatsReportBuild b{ctx, lines, versionText};
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    const auto& table = ctx.SortTable->Records;
    const TVxSortFlags& f = *ctx.OptionsList->CurrentSortFlags();
    // Notes each record's place in print order, by which that order can be restored after the
    // table has been sorted another way.
    for (std::size_t i = 0; i < table.size(); ++i) table[i]->SpareValueC = static_cast<std::int32_t>(i);
    b.TakeSectionOfFirstRecord();
    bool sectionOne = false;
    // Leaves out the last two records: of five, only the first three are looked at. Written as a
    // sum because size() - 2 would wrap on a table of fewer than two records. Such a short table
    // counts as having no section 1.
    for (std::size_t i = 0; i + 2 < table.size() && !sectionOne; ++i) sectionOne = table[i]->ListNumber == 1;
    if (!sectionOne) {
        // The header prints ListNumber, so it has to say 1 for this page; the first record's
        // section is taken again below, before the real pages start.
        b.ListNumber = 1;
        AddReportPageHeader(b);
        for (int i = 0; i < 3; ++i) b.Add(" ");
        b.Add("No non-inserted papers.");
        FillReportPage(b);
        b.TakeSectionOfFirstRecord();
    }
    if (f.FullServiceRequested && !f.FullService) {
        // Set for this one header only. Left on, it would replace the column titles of the body's
        // first page with the notes heading.
        common.NotesPageHeader = true;
        AddReportPageHeader(b);
        common.NotesPageHeader = false;
        for (const char* line : {" ", "A Full-Service mailing was requested.", " ",
                                 "Full-Service mailings require at least one Full-Service",
                                 "eligible piece. This mailing has no eligible pieces.", " ",
                                 "The Full-Service option was turned off for this mailing."})
            b.Add(line);
        FillReportPage(b);
        b.TakeSectionOfFirstRecord();
    }
    // The body runs before the lists because it leaves its current pallet in the build for the
    // pages behind it. The last FillReportPage closes the page that is still open at the end.
    AddReportPageHeader(b);
    AddReportBody(b);
    AddReportLists(b);
    AddClosingPages(b);
    FillReportPage(b);
    // These flags live in PSCommon and outlast this build, so they are cleared for the next report
    // to start with ordinary headers.
    common.NotesPageHeader = common.MixedContainersPageHeader = false;
    common.ContainerPalletPageHeader = common.SummaryPageHeader = false;
}

// Returns one line per call. Index 0 means that no report is being read, so the first call sorts
// and builds everything, and later calls only step through the stored lines. For one page of 88
// lines, 89 calls return the tag and the lines, the next returns "[Done]", and a further call
// builds the report anew.
const char* TVxPostalSort::GetStatsReportLine() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    if (common.StatsReportLineIndex == 0) {
        TVxPostalSortRules& rules = *ctx.SortRules;
        // The switches sit in the shared rules and would otherwise carry an earlier setting into
        // this sort. The sort has to come before the build, which numbers the records as it finds
        // them.
        rules.PrintKeyCombinedList = rules.PrintKeyLabelGroup = rules.PrintKeyAepnops = false;
        SortBySortKey(ctx);
        common.StatsReportLines = {"[Stats Report]"};
        BuildStatsReport(ctx, EngineVersion, common.StatsReportLines);
    }
    if (static_cast<std::size_t>(common.StatsReportLineIndex) < common.StatsReportLines.size())
        return Output(common.StatsReportLines[common.StatsReportLineIndex++]);
    // Back to 0 so that the next call starts a new report; the stored lines are released with it.
    common.StatsReportLineIndex = 0;
    common.StatsReportLines.clear();
    return Output("[Done]");
}

// Copies the line, cut to 2003 characters, into the object's single buffer. The returned pointer
// holds only until the next call of Output, whichever reader makes it, so the caller must copy
// what it wants to keep.
const char* TVxPostalSort::Output(std::string_view line) {
    outputBuffer_.assign(line.substr(0, 2003));
    return outputBuffer_.c_str();
}
