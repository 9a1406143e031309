// Start values and progress reporting of the engine's common data.
#include "presort/core/VxPSCommon.h"

void TVxPSCommonDataAndRoutines::Init() {
    PackageCounter = ContainerCounter = PalletCounter = 0;
    QualReportState = LabelIterState = 0;
    LabelIterIndex = -1;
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
