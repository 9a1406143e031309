// subscriber-money: what a payment would buy, what a subscriber has
// unearned, and a payment posted without the dialog, on a list.
//
//   subscriber-money LIST fit ID AMOUNT MM/DD/YYYY [prorate|discount]
//       fits AMOUNT to subscriber ID's rate as the payment dialog would on that
//       calculation date with that choice (none: as a headless posting) and
//       prints "expires=MM/DD/YYYY days=N term=T income=X tax=X discount=X",
//       or "refused: " and the reason (exit 1)
//   subscriber-money LIST balance ID
//       prints "balance=X.XX", the subscriber's unearned balance; a
//       subscriber the list does not hold is an error (exit 2)
//   subscriber-money LIST post ID CODE AMOUNT INITIALS MM/DD/YYYY
//       posts the payment as the headless posting does (no promotional
//       rate), committed, and prints "posted=1 payment=N income=X days=N",
//       or "posted=0" and the reason (exit 1): a CODE that is not one of
//       the list's payment codes 2 to 30, an AMOUNT that is not a plain
//       decimal number, or a payment that fits no term
//   subscriber-money LIST close-month RUNDATE PERIOD MONTH
//   subscriber-money LIST setup MM/DD/YYYY
//       the income book's verbs, as earned-income runs them
// AMOUNT is a plain decimal number such as 54 or 30.00 (no commas).
#include "platform/fb/VxFBEngine.h"
#include "platform/os/StandardOutput.h"
#include "tools/subscriber-money/MoneyVerbs.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: subscriber-money LIST fit ID AMOUNT MM/DD/YYYY [prorate|discount]\n"
                 "       subscriber-money LIST balance ID\n"
                 "       subscriber-money LIST post ID CODE AMOUNT INITIALS MM/DD/YYYY\n"
                 "       subscriber-money LIST close-month RUNDATE PERIOD MONTH\n"
                 "       subscriber-money LIST setup MM/DD/YYYY\n");
    return 2;
}

}  // namespace

static int RunMoneyVerb(int argc, char** argv)
{
    const std::vector<std::string> a(argv + 1, argv + argc);
    const auto is = [&a](const char* verb, std::size_t least, std::size_t most) {
        return a.size() >= least && a.size() <= most && a[1] == verb;
    };
    std::function<int(TPdmList&)> verb;
    if (is("fit", 5, 6)) {
        const std::string choice = a.size() == 6 ? a[5] : std::string();
        if (!choice.empty() && choice != "prorate" && choice != "discount") return Usage();
        verb = [&a, choice](TPdmList& list) { return FitVerb(list, ParseSubscriberId(a[2]), a[3], a[4], choice); };
    } else if (is("balance", 3, 3)) {
        verb = [&a](TPdmList& list) { return BalanceVerb(list, ParseSubscriberId(a[2])); };
    } else if (is("post", 7, 7)) {
        verb = [&a](TPdmList& list) { return PostVerb(list, ParseSubscriberId(a[2]), a[3], a[4], a[5], a[6]); };
    } else if (is("close-month", 5, 5)) {
        verb = [&a](TPdmList& list) { return CloseMonthVerb(list, a[2], a[3], a[4]); };
    } else if (is("setup", 3, 3)) {
        verb = [&a](TPdmList& list) { return SetUpVerb(list, a[2]); };
    } else {
        return Usage();
    }
    return RunOnList("subscriber-money", a[0], verb);
}

int main(int argc, char** argv)
{
    vxos::OpenStandardDescriptors();
    vxos::CheckStandardOutput();
    PrepareEmbeddedEngine();
    return vxos::FinishStandardOutput(RunMoneyVerb(argc, argv));
}
