// AutomaticAnswers: answers written into a list's stored copy of a report
// without the questions dialog. FillAutomaticAnswers answers the fourteen
// reports a routine series runs unasked (issue dates, the set, the month of
// the income books, the last contractor statistics close); the four
// copy-forward routines keep companion reports in step with the report
// whose answers the user saved.
#pragma once

#include "reports/engine/state/TReportExecute.h"

#include <cstdint>
#include <string>

// Loads, answers and saves the list copy of the report (other IDs: nothing).
// Result 27 when the answers have no source: no income transactions (11,
// 2I) or no contractor statistics close (0I, 1A); then nothing is saved.
std::uint8_t FillAutomaticAnswers(TReportExecute& exec, const std::string& alphaReportID);

void CopyDefaultAnswersFrom3C(TReportExecute& exec);
void CopyDefaultAnswersFrom2T(TReportExecute& exec);
void CopyDefaultAnswersFrom1J(TReportExecute& exec);
void CopyDefaultAnswersFrom1I(TReportExecute& exec);

// The list's copy of the report in a cleared image, over the definition
// file's settings where there is one: a list without its own copy gets
// the definition's, never an empty image saved back as its copy.
void LoadListCopy(TReportExecute& exec, const std::string& alphaReportID);

// "February 2024" of a date text mm/dd/yyyy.
std::string MonthText(const std::string& dateText);
