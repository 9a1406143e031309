// The renewal, income and payment reports over a list the program closed:
// the close fixture (weekly renewal notices, messages 1 and 2, automatic
// expiration) set to send invoices, `Roriravidev close-issue` in the Burn
// Test run mode, then `report-tool run-all` with the shipped definitions.
#include "reports/engine/tests/ClosedListFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <sstream>

namespace {

int Occurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

std::string Chomp(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

class RenewalReportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        list_ = std::make_unique<reporttest::ClosedListFixture>("Renewals");
        if (!list_->MakeCloseFixture())
            return;
        // The notices go out as invoices.
        list_->SetConfig("List.Renewal.NotifyReport", "4");
        made_ = list_->Close();
        list_->RunAll();
    }
    static void TearDownTestSuite() { list_.reset(); }

    void SetUp() override { ASSERT_TRUE(made_) << list_->Log(); }

    static std::string Query(const std::string& sql) { return list_->Query(sql); }
    static std::string Outcome(const std::string& id) { return list_->Outcome(id); }
    static std::string Archived(const std::string& id)
    {
        return Query("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '" + id + "'");
    }
    static std::string PdfText(const std::string& id) { return list_->PdfText(id); }

    static inline std::unique_ptr<reporttest::ClosedListFixture> list_;
    static inline bool made_ = false;
};

// Every report of the set prints, or has nothing to print, without an error;
// the close archived the expiration list, the invoices and the renewal log.
TEST_F(RenewalReportsTest, TheClosesRenewalReportsAreArchivedAndNoneErrs)
{
    for (const char* id : {"09", "0B", "0C", "0O", "0P", "19", "1U", "1V", "22", "2A", "2B", "2C", "2I", "2J", "2K",
                           "2L", "2M", "2U"}) {
        ASSERT_FALSE(Outcome(id).empty()) << id;
        EXPECT_NE(Outcome(id).rfind("error", 0), 0u) << id << ": " << Outcome(id);
    }
    for (const auto& [id, type] : {std::pair {"0B", "SREXPIRATIONLIST"}, {"0C", "SRINVOICE"}, {"2M", "RNWLOG"}}) {
        EXPECT_EQ(Query(std::string("select REPORT_TYPE from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '") + id +
                        "'"),
                  std::string(type) + "\n");
        EXPECT_EQ(Outcome(id).rfind("printed\t", 0), 0u) << id << ": " << Outcome(id);
    }
}

// The expiration list, printed before the close expires anyone, names every
// subscriber whose renewal date ran out and whom the close then expired.
TEST_F(RenewalReportsTest, ExpirationListNamesEverySubscriberTheCloseExpired)
{
    const std::string expired = Query("select distinct ADDRESS_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 37 and "
                                      "DESCRIPTION <> 'New Expire'");
    const std::string list = Archived("0B");
    std::istringstream ids(expired);
    int count = 0;
    for (std::string id; std::getline(ids, id); ++count)
        EXPECT_TRUE(std::regex_search(list, std::regex("CDATA\\[ *" + id + " "))) << id;
    EXPECT_GT(count, 0);
    EXPECT_NE(list.find("Total subscribers expiring:"), std::string::npos);
}

// One invoice per notice the close recorded, each addressed to its
// subscriber and carrying a renewal message.
TEST_F(RenewalReportsTest, InvoicesCarryEveryNotice)
{
    const std::string invoices = Archived("0C");
    const int all = std::stoi(Query("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 36"));
    ASSERT_GT(all, 0);
    EXPECT_EQ(Occurrences(invoices, "RENEWAL INVOICE"), all);
    EXPECT_EQ(Occurrences(invoices, "Your subscription ends soon. Please renew.") +
                  Occurrences(invoices, "Second notice: please renew today."),
              all);
    std::istringstream ids(Query("select ADDRESS_ID from TBL_PAYMENT where PAYMENT_CODE_ID = 36"));
    for (std::string id; std::getline(ids, id);)
        EXPECT_TRUE(std::regex_search(invoices, std::regex("Account: +" + id + "\\b"))) << id;
}

// The renewal log lists the rows the renewal run of the issue left in the
// payment history, grouped by payment code.
TEST_F(RenewalReportsTest, RenewalLogCountsTheRenewalRowsOfTheIssue)
{
    const std::string rows =
        Chomp(Query("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID between 36 and 54 and TRANSACTION_DATE = "
                    "(select max(TRANSACTION_DATE) from TBL_PAYMENT where PAYMENT_CODE_ID = 36)"));
    const std::string notices = Chomp(Query("select count(*) from TBL_PAYMENT where PAYMENT_CODE_ID = 36"));
    const std::string log = PdfText("2M");
    EXPECT_TRUE(std::regex_search(log, std::regex("Total entries: +" + rows + "\\b"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Code +36 +entries: +" + notices + "\\b"))) << log;
}

}  // namespace
