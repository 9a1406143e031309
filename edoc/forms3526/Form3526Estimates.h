// The estimates of the PS Form 3526 statement dialog: the circulation
// totals of lines 15 and 16a of one year of the list's closes, from the
// archived Periodicals "Postage Info" statistics ('ZX' rows), the home
// delivery route, rack and dealer statistics and the Form 3526 counts of
// each close. Column 1 is the average per issue over the year, column 2
// the one issue chosen.
#pragma once

#include "base/VxCalendar.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class TVxFBDatabase;

// The lines in the dialog's order; El is line 16a.
enum TForm3526Line { lnA, lnB1, lnB2, lnB3, lnB4, lnD1, lnD2, lnD3, lnD4, lnG, lnEl, kForm3526LineCount };
// "A", "B1" ... "El": the name in the configuration keys and control names.
extern const std::array<const char*, kForm3526LineCount> kForm3526LineNames;

struct TForm3526Sums {
    std::array<std::int64_t, kForm3526LineCount> Year{};   // column 1 before averaging
    std::array<std::int64_t, kForm3526LineCount> Issue{};  // column 2
    int Issues = 0;  // closes in the year; two sorts of one date count once
    // Column 1: the year's sum per issue, halves to the even number.
    std::int64_t Average(int line) const;
};

// Adds one 'ZX' row's statistics lines; `sameIssue` adds to column 2 too.
void AddPostageInfo(const std::string& reportData, bool sameIssue, TForm3526Sums& sums);

// The year that begins on `begin` (its last day begin + 12 months - 1 day)
// around the issue `issue`. False when no 'ZX' row was archived on the
// issue date or the issue lies outside the year; then `sums` is untouched.
// `progress` hears "Doing Postage Statements" and each later step.
bool EstimateForm3526(TVxFBDatabase& list, TDateTime begin, TDateTime issue, TForm3526Sums& sums,
                      const std::function<void(const std::string&)>& progress = {});
