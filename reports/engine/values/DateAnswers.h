// DateAnswers: the texts a date question accepts, read as the questions
// dialog reads them, wherever an answer comes from (the dialog, a
// definition's default answer, report-tool --answer): a day as "m/d/yyyy"
// (month and day of one or two digits, "-" or "." also separating), a whole
// month as "mm/yyyy" (stored with day 0), and a blank for no date. Anything
// else is refused with the question's text, never stored as a date that
// selects every subscriber.
#pragma once

#include "base/VxException.h"
#include "reports/engine/values/PackedDate.h"

#include <string>

class EReportAnswerError : public EVxException {
public:
    using EVxException::EVxException;
};

// A day "mm/dd/yyyy" (positions 1-2, 4-5, 7-10); false unless a valid date.
bool ReadAnswerDay(const std::string& text, int& year, int& month, int& day);
// A whole month "mm/yyyy" (seven characters); false unless a valid month.
bool ReadAnswerMonth(const std::string& text, int& year, int& month);
// A packed date of a valid day, a valid whole month, 0, or the dialog's
// blank answer 01/01/0001.
bool IsPackedDateAnswer(TPackedDate date);
// The packed date of a date question's answer text; a blank text gives
// 01/01/0001, as the dialog stores it. Raises EReportAnswerError
// "\"<question>\" requires a valid date (e.g., 12/31/2006)." otherwise.
TPackedDate PackedDateAnswer(const std::string& question, const std::string& text);
// The refusal of a date answer, in the dialog's words.
std::string DateAnswerRefusal(const std::string& question, const std::string& example);
