// Start values and progress reporting of the engine's common data.
#include "presort/core/VxPSCommon.h"

#include <cstdio>

#include "base/VxException.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxRuntime.h"

// Sets the shared counters and iterator states to their start values, passes step texts to one
// registered progress procedure and builds container ids. Step stores the new text before
// ReportProgress cuts it and passes it on, so the procedure sees the step that is starting.
// BuildContainerId joins two Base36Encode results and a slice of Blanks, so Init must have filled
// Blanks before an id is built.
void TVxPSCommonDataAndRoutines::Init() {
    PackageCounter = ContainerCounter = PalletCounter = 0;
    QualReportState = LabelIterState = 0;
    LabelIterIndex = -1;
    LabelCopyNumber = -1;
    LabelRecordIndex = LabelAddressIndex = 0;
    SackTagLineIndex = PalletPlacardLineIndex = StatsReportLineIndex = 0;
    SackOrderCodes = {253, 254, 255};
    StatsFileState = 17;
    StatsFileCounters = {};
    Blanks.assign(300, ' ');
    ReportFamily = 0;
    ContainerIdText.clear();
}

void TVxPSCommonDataAndRoutines::SetSortProgressCallback(TVxSortProgressProc proc, void* context) {
    if (progress_) return;
    progress_ = proc;
    progressContext_ = context;
}

void TVxPSCommonDataAndRoutines::ReportProgress() const {
    if (!progress_) return;
    const std::string text = StepText.substr(0, 255);
    progress_(progressContext_, text.c_str());
}

void TVxPSCommonDataAndRoutines::Step(const std::string& text) {
    StepText = text;
    ReportProgress();
}

std::string TVxPSCommonDataAndRoutines::XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Base36Encode(std::string_view decimal) {
    static const char digits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::int64_t v = vxrt::StrToInt64(decimal);
    constexpr std::int64_t limit = 2821109907456LL;  // 36^8
    if (v < 0 || v >= limit) throw EConvertError("'" + std::string(decimal) + "' does not fit in 8 base-36 digits");
    std::string out(8, '0');
    // Fills from the right: 71 leaves 35, "Z", then 1, so the text is "0000001Z"; unused places
    // keep their "0".
    for (int i = 7; i >= 0; --i, v /= 36) out[i] = digits[v % 36];
    return out;
}

// At least four digits, zero-filled; the last four of a longer number.
static std::string LastFourDigits(std::int32_t value) {
    std::string text = std::to_string(value);
    if (text.size() < 4) text = std::string(4 - text.size(), '0') + text;
    return text.substr(text.size() - 4);
}

std::string TVxPSCommonDataAndRoutines::BuildContainerId(std::string_view number) const {
    const TDateTime now = Clock();
    const VxDateParts d = DecodeDate(now);
    const VxTimeParts t = DecodeTime(now);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%02d%02d", d.month, d.day, d.year % 100, t.hour, t.minute,
                  t.second);
    const TVxSortFlags* flags = ctx_.OptionsList ? ctx_.OptionsList->CurrentSortFlags() : nullptr;
    const std::string a = LastFourDigits(flags ? flags->ListNumber : 0);
    const std::string b = LastFourDigits(flags ? flags->ContainerIdNumber : 0);
    std::string c(number.size() > 4 ? number.substr(number.size() - 4) : number);
    // Blanks become zeros so that the joined text still reads as a number: "  42" becomes "0042".
    for (std::size_t i = 0; i < c.size() && i < 4; ++i)
        if (c[i] == ' ') c[i] = '0';
    // With digits in `number`, each half has at most twelve decimal digits, and 999,999,999,999 is
    // below 36^8, so both fit Base36Encode.
    return Base36Encode(stamp) + Base36Encode(a + b + c) + Blanks.substr(0, 10);
}
