// The postage statement iterator of a restored sort: the whole text is
// built on the first call (the table re-sorted into statement order, then
// the installed statement writer), handed out a line per call, and freed at
// "[Done]", so the call after it starts a fresh statement.
#include "presort/containers/VxPrintOrder.h"
#include "presort/core/VxPostalSort.h"
#include "presort/core/VxPostalSortOptionsList.h"
#include "presort/core/VxPostalSortRules.h"

namespace {

// Statistics lines that another engine version wrote: a notice in place of
// the statements, 89 lines with the heading.
void AddIncompatibleNotice(std::vector<std::string>& text) {
    for (const char* line : {" ", "The Statistics report file available", "is incompatible with the Postage Statement.",
                             "Please rerun the Statistics report for this mailing",
                             "and then run this Postage Statement report again.", " ", "Thank you."})
        text.emplace_back(line);
    text.insert(text.end(), 81, " ");
}

// Statement order: the records of each list together without their
// container parts, the end record after every sorted record and records
// without a sort level behind it.
void SortForStatements(TVxPresortContext& ctx) {
    TVxPostalSortRules& rules = *ctx.SortRules;
    rules.ReportSortOrder = rules.PrintKeyLevelPrefix = true;
    rules.PrintKeyAepnops = false;
    SortByPrintOrder(ctx);
    rules.ReportSortOrder = rules.PrintKeyLevelPrefix = rules.PrintKeyAepnops = false;
}

}  // namespace

void TVxPostalSort::StartPostageStatement() {
    TVxPresortContext& ctx = *ctx_;
    TVxPSCommonDataAndRoutines& common = *ctx.PSCommon;
    common.StatementLines = {"[Postage Statement]"};
    if (StatsIncompatible) {
        AddIncompatibleNotice(common.StatementLines);
        return;
    }
    SortForStatements(ctx);
    if (statementWriter_) statementWriter_->BuildPostageStatements(*this, common.StatementLines);
}

const char* TVxPostalSort::GetPostageStatementLine() {
    TVxPSCommonDataAndRoutines& common = *ctx_->PSCommon;
    const TVxSortFlags* flags = ctx_->OptionsList->CurrentSortFlags();
    if (flags && flags->PresortedInput) {
        common.StatementLineIndex = 0;
        return Output("[Done]");
    }
    if (common.StatementLineIndex == 0) StartPostageStatement();
    if (static_cast<std::size_t>(common.StatementLineIndex) < common.StatementLines.size())
        return Output(common.StatementLines[common.StatementLineIndex++]);
    common.StatementLineIndex = 0;
    common.StatementLines.clear();
    return Output("[Done]");
}
