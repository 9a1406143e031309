/*
 * Computes the numbers and texts shown for a sampling row, purely from the row's fields and
 * without touching the database.
 */
#include "listconfig/sampling/SmartSamplingValues.h"

#include "foundation/text/VxStrUtil.h"

#include <cstdio>

std::string FormatThousands(long long value)
{
    std::string text = std::to_string(value);
    if (text.size() > 3) text.insert(text.size() - 3, ",");
    if (text.size() > 7) text.insert(text.size() - 7, ",");
    return text;
}

long long PossibleSamples(const TSamplingRow& row, bool chosenOnly)
{
    if (chosenOnly && row.sampling != "T") return 0;
    if (row.autoAdded == "T" && row.labeled == "T") return row.samples;
    // An override of 0 means none. With 420 USPS deliveries and 150 subscribers the result is 270;
    // an override of 100 would give 0, not -50.
    const long long deliveries = row.override_ > 0 ? row.override_ : row.delstatsMax;
    return deliveries - row.subscribers < 0 ? 0 : deliveries - row.subscribers;
}

std::string ChosenSamplesText(const TSamplingRow& row)
{
    const bool edited = row.labeled == "F" && row.override_ > 0 && row.override_ != row.delstatsMax;
    return (edited ? "* " : "") + FormatThousands(PossibleSamples(row, false));
}

std::string TotalText(const TSamplingRow& row)
{
    return FormatThousands(row.subscribers + PossibleSamples(row, true));
}

std::string PenetrationText(long long subscribers, long long deliveries)
{
    // Integer division cuts instead of rounding: 2 subscribers of 3 deliveries give 6666, shown as
    // 66.66%. No deliveries give 0.00%.
    const long long hundredths = deliveries > 0 ? subscribers * 10000 / deliveries : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%02lld%%", hundredths / 100, hundredths % 100);
    return text;
}

std::string DescriptionText(const TSamplingRow& row)
{
    return row.zip + " " + (row.IsZip() ? row.postOffice : Trim(row.carrt));
}
