/*
 * Moves question answers between the loaded report image and the gatherers, and puts select texts
 * and dates into their queries. Callers count answers from 0 while the image counts them from 1,
 * so the helpers add 1 before asking for a slot offset. A query gets its text from SetSelectText
 * first and its dates from BindDate afterwards, because the parameters are looked up by name in
 * the text that is set.
 */
#include "reports/gather/run/GatherAnswers.h"

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/program/ReportProgram.h"
#include "reports/engine/values/PackedDate.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <cstring>

using ReportImageOffsets::AnswerSlot;

namespace {

std::uint8_t* Slot(int answer) { return ReportImage.data() + AnswerSlot(answer + 1); }

void BindDateParam(TVxFBParam& param, TDateTime date)
{
    if (date == 0)
        param.SetValue(TVxFBValue::Null());
    else
        param.SetAsDate(date);
}

}  // namespace

std::string JoinSelectLines(const TVxLines& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::int32_t AnswerPackedDate(int answer)
{
    TPackedDate packed;
    std::memcpy(&packed, Slot(answer), sizeof packed);
    return packed;
}

TDateTime AnswerDate(int answer)
{
    const TPackedDate packed = AnswerPackedDate(answer);
    TDateTime date = 0;
    // Zero, negative values and packed parts that form no calendar day all give 0. For example
    // 1033285 is 2018 x 512 + 2 x 32 + 5 and gives 5 February 2018.
    if (packed <= 0 || !TryEncodeDate(PackedYear(packed), PackedMonth(packed), PackedDay(packed), date))
        return 0;
    return date;
}

std::string ReportAnswer(int answer) { return AnswerText(answer + 1); }

void SetReportAnswer(int answer, const std::string& text)
{
    WriteShortText(ReportImage, AnswerSlot(answer + 1), text, 40);
}

bool AnswerYes(int answer) { return Slot(answer)[0] != 0; }

void SetAnswerFlag(int answer, bool value) { Slot(answer)[0] = value ? 1 : 0; }

TVxFBQuery& SetSelectText(const std::string& queryName, const TVxLines& lines)
{
    TVxFBQuery& query = GatherList().Query(queryName);
    query.Close();
    query.SetSQL(JoinSelectLines(lines));
    return query;
}

void BindDate(TVxFBQuery& query, const std::string& param, TDateTime date)
{
    BindDateParam(query.ParamByName(param), date);
}

void BindDate(TVxFBDataSet& dataSet, const std::string& param, TDateTime date)
{
    BindDateParam(dataSet.ParamByName(param), date);
}
