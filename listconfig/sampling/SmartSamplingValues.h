// One row of the smart sampling tree (a ZIP code or one carrier route of
// it) and the values the tree shows for it: possible samples, estimated
// total, subscriber penetration and the target area.
#pragma once

#include <string>

struct TSamplingRow {
    int id = 0;
    std::string zip;
    std::string postOffice;
    std::string carrt;        // one blank on a ZIP row
    int parentId = 0;         // 0 on a ZIP row
    std::string sampling;     // "T", "F" or "" (null: some routes)
    std::string labeled;
    long long subscribers = 0;
    long long samples = 0;
    long long delstatsMax = 0;
    std::string autoAdded;
    long long override_ = 0;
    double lastSampled = 0;   // 0 when never sampled

    bool IsZip() const { return parentId == 0; }
};

// 1234 -> "1,234", 1234567 -> "1,234,567".
std::string FormatThousands(long long value);

// A labeled CDS route offers its sample addresses; any other row the
// deliveries (the user's own count when set) less the subscribers. With
// `chosenOnly` an unchosen row offers none.
long long PossibleSamples(const TSamplingRow& row, bool chosenOnly);

// "Possible Samples": marked "* " where the user's count replaced the USPS count.
std::string ChosenSamplesText(const TSamplingRow& row);
// "Estimated Total": the subscribers and the chosen samples.
std::string TotalText(const TSamplingRow& row);
// "Subscriber Penetration": subscribers per delivery, cut to two decimals.
std::string PenetrationText(long long subscribers, long long deliveries);
// "Target Area": the ZIP and its route, or the ZIP and its post office.
std::string DescriptionText(const TSamplingRow& row);
