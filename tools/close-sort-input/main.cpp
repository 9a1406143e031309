// close-sort-input: the sort input the close would write for the next issue
// of a list, and its sort, without closing anything.
//
//   close-sort-input <list.zcl> periodicals|shopper <out-file>
//
// Loads the close's settings of the next issue as the close-issue dialog
// does, writes that run's input on a postal sort thread (the list
// connection handed to it), saves the line mirror (option lines, the line
// "[ADDRESS RECORDS]", address records) to <out-file>, sorts and prints
// "Sort: <result> <text>". Everything the writer marked in the list is
// rolled back. Exit status 0 when the sort succeeded, 1 when it failed,
// 2 on bad arguments or an error.
#include "closeissue/CloseSortSteps.h"
#include "closeissue/InsertsPerRoute.h"
#include "closeissue/TPdgCloseIssue.h"
#include "closeissue/TPostalSortThread.h"
#include "foundation/system/VxOsUtil.h"
#include "shell/TPdmList.h"
#include "tools/tool-config/VxToolConfig.h"

#include <QApplication>
#include <QLineEdit>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <string>

namespace {

void SaveLines(const std::string& file, const std::vector<std::string>& lines)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    for (const std::string& line : lines) out << line << "\n";
    if (!out) throw EVxException("Unable to write " + file);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string kind = argc == 4 ? argv[2] : "";
    if (kind != "periodicals" && kind != "shopper") {
        std::fprintf(stderr, "usage: %s <list.zcl> periodicals|shopper <out-file>\n", argv[0]);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    try {
        TVxToolConfig config(GetProgramDir());
        TPdmList list;
        list.OpenList(argv[1]);
        int status = 1;
        {
            TPdgCloseIssue dialog;
            dialog.List = &list;
            dialog.SkipPrompts = true;
            dialog.Logger = [](TVxLogLevel, const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
            dialog.LoadCloseSettings(false);
            dialog.SetUpIssue();
            if (dialog.Edit7->text().isEmpty()) dialog.Edit7->setText("0.2");
            if (dialog.Edit5->text().isEmpty()) dialog.Edit5->setText(dialog.Cache().marketingSortType == 2 ? "200" : "0.2");
            closeissue::CurrentIssueDate = dialog.CloseDate();
            if (!list.ibtList.InTransaction()) list.ibtList.StartTransaction();
            inserts::LoadRateDeliveryDays(list.dbcList, list.ibtList,
                                          inserts::WeekdayNames()[static_cast<std::size_t>(closeissue::IsoWeekday(dialog.CloseDate()) - 1)]);
            const closeissue::TCloseSort sort =
                kind == "shopper" ? closeissue::TCloseSort::Shopper
                : dialog.Cache().newspaperType == 1 ? closeissue::TCloseSort::Periodical
                                                    : closeissue::TCloseSort::NewspaperMarketing;
            std::unique_ptr<TPostalSortThread> thread = closeissue::PrepareSortThread(dialog, sort);
            const std::string outFile = argv[3];
            thread->OnLineMirror = [&outFile](const std::vector<std::string>& lines) { SaveLines(outFile, lines); };
            closeissue::RunPostalSortThread(*thread, list.dbcList, "close-sort-input: ");
            std::printf("Sort: %d %s\n", thread->SortResult(), thread->SortResultText().c_str());
            status = thread->SortResult() > 0 ? 0 : 1;
        }
        if (list.ibtList.InTransaction()) list.ibtList.Rollback();
        list.CloseList();
        return status;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "close-sort-input: %s\n", e.what());
        return 2;
    }
}
