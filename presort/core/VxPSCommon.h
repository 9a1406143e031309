// TVxPSCommonDataAndRoutines: the counters, iterator states and filler text
// shared by the steps of one engine, with the engine's progress reporting.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/VxCalendar.h"
#include "presort/core/VxPostalSortTableRec.h"
#include "presort/core/VxPresortContext.h"

// Progress procedure: called with the registered context and the current
// step text (at most 255 characters) on the thread that runs the sort.
using TVxSortProgressProc = void (*)(void* context, const char* stepText);

struct TVxPSCommonDataAndRoutines {
    explicit TVxPSCommonDataAndRoutines(TVxPresortContext& context) : ctx_(context) {}

    std::int32_t PackageCounter = 0, ContainerCounter = 0, PalletCounter = 0;
    // Working lists of the containerization and the statistics report; they
    // refer to records the sort table owns.
    std::vector<TVxPostalSortTableRec*> WorkList, SecondWorkList, ReportWorkList, LabelList;
    // Records that a work-list split made, until their step moves them into the sort table.
    std::vector<std::unique_ptr<TVxPostalSortTableRec>> SplitRecords;
    std::int32_t QualReportState = 0, LabelIterState = 0, LabelIterIndex = 0;
    // Address labels: -1 when no pass is under way, else the 1-based label
    // of the current record; the record and the address of the label.
    std::int32_t LabelCopyNumber = -1, LabelRecordIndex = 0, LabelAddressIndex = 0;
    // The next mailroom page header is that of a notes page, the mixed
    // containers, the container-to-pallet list or the pallet summary.
    bool NotesPageHeader = false, MixedContainersPageHeader = false;
    bool ContainerPalletPageHeader = false, SummaryPageHeader = false;
    std::vector<std::string> SackTagLines, PalletPlacardLines, StatsReportLines, QualReportLines, StatementLines;
    std::int32_t SackTagLineIndex = 0, PalletPlacardLineIndex = 0, StatsReportLineIndex = 0;
    std::int32_t QualReportLineIndex = 0, StatementLineIndex = 0;
    std::int32_t LabelValue = 0;
    std::array<std::int32_t, 3> SackOrderCodes{};
    std::uint8_t StatsFileState = 0;
    std::array<std::int32_t, 7> StatsFileCounters{};
    std::string Blanks;
    std::uint8_t ReportFamily = 0;  // 0 Periodicals, 1 Marketing Mail, 2 First-Class Mail
    std::string ContainerIdText;

    // Current step text, emptied at the start of each sort.
    std::string StepText;
    // The engine's error text: a step that fails the sort leaves its "<code> <message>" here.
    std::string ErrorText;

    // Start values of a new engine.
    void Init();
    // The first registration holds for the engine's life; later ones are ignored.
    void SetSortProgressCallback(TVxSortProgressProc proc, void* context);
    // Calls the registered procedure with the current step text cut at 255 characters.
    void ReportProgress() const;
    // Sets the step text and reports it.
    void Step(const std::string& text);

    // The text as the value of a statement datum: "&" and "<" escaped,
    // nothing else, whatever its length.
    static std::string XmlEscape(std::string_view text);
    // A container id: 8 base-36 digits of the clock's date and time, 8 of the
    // list number, the sorting flags' container id number and the last four
    // characters of `number`, then 10 blanks (26 characters).
    std::string BuildContainerId(std::string_view number) const;
    // The clock of the container ids; the current time unless a test sets one.
    std::function<TDateTime()> Clock = [] { return Now(); };

private:
    TVxPresortContext& ctx_;
    TVxSortProgressProc progress_ = nullptr;
    void* progressContext_ = nullptr;
};

// A decimal text as 8 base-36 digits ("0".."9", "A".."Z"), most significant
// first. Raises EConvertError for a text that is not a number or a value
// outside 0 .. 36^8-1.
std::string Base36Encode(std::string_view decimal);
