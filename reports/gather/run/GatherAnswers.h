// The question answers and fixed select texts of the special gatherers.
// An answer is read from its 41-byte slot of the report image, counting
// from 0 (answer 0 is the first question's). Dates and IDs reach the SQL
// as bound parameters, never as spliced text.
#pragma once

#include "base/VxCalendar.h"
#include "foundation/text/VxStrUtil.h"

#include <cstdint>
#include <string>

class TVxFBDataSet;
class TVxFBQuery;

// A date answer as a date; 0 when the slot holds no valid date.
TDateTime AnswerDate(int answer);
// A date answer as the report packed it (year x 512 + month x 32 + day).
std::int32_t AnswerPackedDate(int answer);
// A text answer (at most 40 characters) and its replacement.
std::string ReportAnswer(int answer);
void SetReportAnswer(int answer, const std::string& text);
// A Yes/No answer: Yes when its first byte is not zero.
bool AnswerYes(int answer);
// Writes the first byte of an answer (1 true, 0 false) for the report engine.
void SetAnswerFlag(int answer, bool value);

// The lines of a select text as one statement.
std::string JoinSelectLines(const TVxLines& lines);
// Gives a free query of the open list its select text, one line each.
TVxFBQuery& SetSelectText(const std::string& queryName, const TVxLines& lines);
// Binds a date parameter; a date of 0 binds null (such a condition selects
// nothing).
void BindDate(TVxFBQuery& query, const std::string& param, TDateTime date);
void BindDate(TVxFBDataSet& dataSet, const std::string& param, TDateTime date);
