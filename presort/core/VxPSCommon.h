// TVxPSCommonDataAndRoutines: the counters, iterator states and filler text
// shared by the steps of one engine, with the engine's progress reporting.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Progress procedure: called with the registered context and the current
// step text (at most 255 characters) on the thread that runs the sort.
using TVxSortProgressProc = void (*)(void* context, const char* stepText);

struct TVxPSCommonDataAndRoutines {
    std::int32_t PackageCounter = 0, ContainerCounter = 0, PalletCounter = 0;
    std::int32_t QualReportState = 0, LabelIterState = 0, LabelIterIndex = 0;
    std::vector<std::string> SackTagLines, PalletPlacardLines, StatsReportLines, QualReportLines, StatementLines;
    std::int32_t SackTagLineIndex = 0, PalletPlacardLineIndex = 0, StatsReportLineIndex = 0;
    std::int32_t QualReportLineIndex = 0, StatementLineIndex = 0;
    std::int32_t LabelValue = 0;
    std::array<std::uint8_t, 3> SackOrderCodes{};
    std::uint8_t StatsFileState = 0;
    std::array<std::int32_t, 7> StatsFileCounters{};
    std::string Blanks;
    std::uint8_t ReportFamily = 0;  // 0 Periodicals, 1 Marketing Mail, 2 First-Class Mail
    std::string ContainerIdText;

    // Current step text, emptied at the start of each sort.
    std::string StepText;

    // Start values of a new engine.
    void Init();
    // The first registration holds for the engine's life; later ones are ignored.
    void SetSortProgressCallback(TVxSortProgressProc proc, void* context);
    // Calls the registered procedure with the current step text cut at 255 characters.
    void ReportProgress() const;
    // Sets the step text and reports it.
    void Step(const std::string& text);

private:
    TVxSortProgressProc progress_ = nullptr;
    void* progressContext_ = nullptr;
};
