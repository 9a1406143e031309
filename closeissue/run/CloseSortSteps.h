// The close run's sort steps: the newspaper sort and the shopper sort, each
// on its own TPostalSortThread, the text that reports a failed sort, and
// the rate delivery days step. RegisterCloseSortSteps fills their slots of
// TCloseRunSteps at start-up.
#pragma once

#include <memory>
#include <string>

class TCloseRun;
class TPostalSortThread;
class TVxFBDatabase;
struct TSortFailures;

namespace closeissue {

// Runs the thread's Sort with the connection handed to it, the calling
// (main) thread waiting in its event loop without spinning; the connection
// comes back when the sort has ended. Raises EVxException with `exceptionText`
// followed by the worker's message when the sort raised.
void RunPostalSortThread(TPostalSortThread& thread, TVxFBDatabase& db, const std::string& exceptionText);

enum class TCloseSort { Periodical, NewspaperMarketing, Shopper };

// The sort thread of one of the close's sorts, with a copy of the close's
// settings (the class's mailing and issue dates moved as the run moves
// them), its serial numbers, weights, keys and debug files. The caller
// adds the reports back and the archive.
std::unique_ptr<TPostalSortThread> PrepareSortThread(TCloseRun& run, TCloseSort kind);

int RunNewspaperSort(TCloseRun& run);
int RunShopperSort(TCloseRun& run);

// The report of a failed sort (class 0 Periodicals, 1 Marketing Mail) and
// whether the close may go on; `strict` is the class's UsePostalSort key.
// A failure that gives none of the named reasons (the engine could not read
// its postal tables, say) is reported by the engine's own text.
struct TSortFailureReport {
    std::string text;
    bool mayGoOn = false;
};
TSortFailureReport SortFailureReport(const TSortFailures& failures, int mailClass, bool strict,
                                     const std::string& engineText = {});
// Logs the report as a warning and asks the user (headless: go on when it
// may); 0 to go on, -1 to stop.
int ReportSortFailure(TCloseRun& run, const TPostalSortThread& thread, int mailClass);

void RegisterCloseSortSteps();

}  // namespace closeissue
