// earned-income: the income book of a list from the command line, with the
// same verbs and code as subscriber-money.
//
//   earned-income LIST close-month RUNDATE PERIOD MONTH
//       opens the list through the list data module alone (no opening
//       conversions), closes the month in the list transaction as the
//       earned income task does, commits, and prints "result=N period=TEXT
//       month=TEXT corrected=0|1" and each line of the payments the run could
//       not use; a month closed already prints "refused: " and the reason
//       (exit 1), nothing written
//   earned-income LIST setup MM/DD/YYYY
//       sets up the income book for that month, committed, and prints "rows=N"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "tools/subscriber-money/MoneyVerbs.h"

#include <cstdio>
#include <string>
#include <vector>

static int RunIncomeVerb(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    std::function<int(TPdmList&)> verb;
    if (a.size() == 5 && a[1] == "close-month") {
        verb = [&a](TPdmList& list) { return CloseMonthVerb(list, a[2], a[3], a[4]); };
    } else if (a.size() == 3 && a[1] == "setup") {
        verb = [&a](TPdmList& list) { return SetUpVerb(list, a[2]); };
    } else {
        std::fprintf(stderr,
                     "usage: earned-income LIST close-month RUNDATE PERIOD MONTH\n"
                     "       earned-income LIST setup MM/DD/YYYY\n");
        return 2;
    }
    return RunOnList("earned-income", a[0], verb);
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(RunIncomeVerb(argc, argv));
}
