// The checks a subscriber passes before it is saved.
#include "subscribers/record/VxSubscriberValidation.h"

#include <gtest/gtest.h>

namespace {

// Calls the validation functions on hand-filled entries and compares the whole list of lines
// returned, so a missing, extra or reordered message fails. The district cases start from one
// in-state entry and change a single thing at a time. The date cases come from a table whose rows
// don't depend on each other. The last test fixes how lines are joined into the message.
const std::string kNoDistrict =
    "Tax districts are enabled, but this in-state subscriber\r\ndoes not have a tax district.";
const std::string kNoAmount = "Tax districts are enabled, but this in-state subscriber\r\ndoes not have a tax amount.";

TSubscriberEntries Kansas(const std::string& district, const char* amount)
{
    TSubscriberEntries e;
    e.TaxDistrictsOn = true;
    e.State = "KS";
    e.TaxDistrict = district;
    e.TaxAmount = Currency::FromString(amount);
    return e;
}

TEST(SubscriberValidation, KansasTaxDistricts)
{
    // TAXEX passes with a zero amount, while an ordinary code such as D12 with the same zero
    // amount gets the amount line.
    EXPECT_EQ(SubscriberValidationLines(Kansas("TAXEX", "0")), std::vector<std::string>{});
    EXPECT_EQ(SubscriberValidationLines(Kansas("D12", "0")), std::vector<std::string>{kNoAmount});
    EXPECT_EQ(SubscriberValidationLines(Kansas("D12", "0.0650")), std::vector<std::string>{});
    // With both missing, the district line comes before the amount line, and the comparison holds
    // that order.
    EXPECT_EQ(SubscriberValidationLines(Kansas("", "0")), (std::vector<std::string>{kNoDistrict, kNoAmount}));
    // The same empty district and zero amount raise nothing for another state, nor with districts
    // switched off, so both conditions must hold before either line appears.
    TSubscriberEntries other = Kansas("", "0");
    other.State = "MO";
    EXPECT_EQ(SubscriberValidationLines(other), std::vector<std::string>{});
    other = Kansas("", "0");
    other.TaxDistrictsOn = false;
    EXPECT_EQ(SubscriberValidationLines(other), std::vector<std::string>{});
}

TEST(SubscriberValidation, StopAndRestartDatesAgainstTheLastClose)
{
    // The rows sit on the boundaries: with a close on 06/01 a stop on 06/01 is refused and 06/02
    // passes, yet a restart without a stop may fall on the close itself. In the second row the
    // newspaper close is filled in and decides, although the other close date is years older.
    const struct {
        const char* lastNP;
        const char* last;
        const char* stop;
        const char* restart;
        std::vector<std::string> lines;
    } cases[] = {
        {"", "06/01/2024", "06/01/2024", "",
         {"The stop date must be later than your last close issue date (06/01/2024)."}},
        {"06/01/2024", "01/01/2020", "06/01/2024", "",
         {"The stop date must be later than your last newspaper close issue date (06/01/2024)."}},
        {"", "06/01/2024", "06/02/2024", "", {}},
        {"", "06/01/2024", "06/10/2024", "06/10/2024", {"The restart date must be later than the stop date."}},
        {"", "06/01/2024", "06/10/2024", "06/11/2024", {}},
        {"", "06/01/2024", "", "05/31/2024",
         {"The restart date may not be earlier than your last close issue date (06/01/2024)."}},
        {"", "06/01/2024", "", "06/01/2024", {}},
        {"", "06/01/2024", "13/45/2024", "", {"The delivery stop date is not valid."}},
        {"", "06/01/2024", "", "x", {"The delivery restart date is not valid."}},
    };
    for (const auto& c : cases) {
        TSubscriberEntries e;
        e.LastNPCloseIssueDate = c.lastNP;
        e.LastCloseIssueDate = c.last;
        e.StopDate = c.stop;
        e.RestartDate = c.restart;
        EXPECT_EQ(SubscriberValidationLines(e), c.lines) << c.stop << " / " << c.restart;
    }
}

TEST(SubscriberValidation, MessageListsEveryLine)
{
    EXPECT_EQ(SubscriberValidationMessage({"a", "b"}), "Incomplete subscriber information:\r\na\r\nb");
}

}  // namespace
