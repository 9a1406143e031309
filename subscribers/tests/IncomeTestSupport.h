// What the income tests share: a new list with the income data module,
// a working date of 11/01/2024 09:00, earned income on, fixtures of SQL
// statements under tests/data/income, the month close as the task runs it,
// the income book as text and golden files.
#pragma once

#include "SubscriberTestSupport.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/income/TPdmUEIncm.h"
#include "subscribers/income/VxEarnedIncomeRun.h"
#include "testsupport/VxTestCommands.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

namespace incometest {

// Gives income tests a prepared list and a way to run a month close and compare what it left
// behind. A test typically loads a fixture file, calls the close with its dates, then turns the
// tables into text and checks that against a stored file. Fixture and golden files are found
// through the same path helper. The fixture holds one income context for the whole test, so
// successive closes in a test share it.
inline std::string ReadFile(const std::string& path) { return VxReadText(path); }

// The statements of a fixture file: ";" ends one, "--" lines are comments.
inline std::vector<std::string> FixtureStatements(const std::string& path)
{
    // A statement ends only where ";" is the last character of a line, so a ";" inside a line
    // stays part of the text, and one statement may span several lines. Text after the last
    // closing ";" is not returned.
    std::vector<std::string> statements;
    std::istringstream in(ReadFile(path));
    std::string line, current;
    while (std::getline(in, line)) {
        // Only a "--" at the very start of a line marks a comment. Empty lines must be skipped
        // here too, because line.back() below needs at least one character.
        if (line.rfind("--", 0) == 0 || line.empty()) continue;
        current += line + "\n";
        if (line.back() == ';') {
            // Cuts from the last ";" on, which also drops the newline just added.
            current.erase(current.find_last_of(';'));
            statements.push_back(current);
            current.clear();
        }
    }
    return statements;
}

inline std::string DataFile(const std::string& name) { return std::string(VX_SOURCE_DIR) + "/subscribers/tests/data/income/" + name; }

class IncomeListFixture : public subscribertest::ListFixture {
protected:
    // Built on the fixture's list, so it is created after the list is set up and released first in
    // TearDown.
    std::unique_ptr<TPdmUEIncm> income;
    IncomeContext context;

    void SetUp() override
    {
        ListFixture::SetUp();
        income = std::make_unique<TPdmUEIncm>(list);
        // Must come before the first close, so that each test begins with a context in its reset
        // state.
        ResetIncomeContext(context);
        // The working date is set outside the fixture object, so TearDown has to switch it off
        // again or it would reach later tests.
        SetWorkingDate(true, EncodeDateTime(2024, 11, 1, 9, 0, 0, 0));
        SetConfigBool("List.Accounting.EarnedIncome.Enabled", true);
        SetConfigBool("List.Accounting.EarnedIncome.EIConverted", false);
        SetConfigBool("List.Accounting.EarnedIncome.UseNoteJ", false);
        SetConfigBool("List.Accounting.EarnedIncome.Corrections.May2017", true);
    }
    void TearDown() override
    {
        income.reset();
        SetWorkingDate(false, 0);
    }

    void Load(const std::string& fixture) { Exec(FixtureStatements(DataFile(fixture))); }

    // What one close returned, with the period and month it was given. These are passed from the
    // struct's own fields, so a test reads them after the call.
    struct TClose {
        int Result = 0;
        std::string Period, Month;
        bool Corrected = false;
        std::vector<std::string> Invalid;
    };
    // One close in the list transaction, committed, as the task does it.
    TClose Close(const std::string& runDate, const std::string& period, const std::string& month)
    {
        TClose c;
        c.Period = period;
        c.Month = month;
        // The close runs inside this one transaction. A failure rolls it back before the exception
        // goes on, so the test sees the error and no half-written close.
        list.ibtList.StartTransaction();
        try {
            c.Result = CloseIssueIncome(context, runDate, c.Period, c.Month, c.Corrected);
        } catch (...) {
            list.ibtList.Rollback();
            throw;
        }
        list.ibtList.Commit();
        // A null pointer means no list of invalid payments, and Invalid then stays empty. The list
        // is copied out and cleared so that the next close in the same test does not report it
        // again.
        if (context.InvalidPayments) c.Invalid = *context.InvalidPayments;
        context.InvalidPayments.reset();
        return c;
    }

    // The income book, the payments and the expirations as text, one row a line.
    std::string Dump()
    {
        // Rows are joined in a fixed order, income first, then payments, then expirations, so
        // equal data gives equal text.
        std::string out;
        auto add = [&out](const std::vector<std::string>& rows) {
            for (const std::string& row : rows) out += row + "\n";
        };
        // In SQL a null operand makes the whole "||" result null, so nullable columns go through
        // coalesce; one empty amount would otherwise wipe out its row. The row id comes last in
        // the order to settle rows with the same subscriber and date.
        add(Column("select 'income ' || ADDRESS_ID || ' ' || TRANSACTION_DATE || ' U=' || coalesce(UNEARNED, 'null') || "
                   "' E=' || coalesce(EARNED, 'null') || ' NM=' || coalesce(UNEARNEDNM, 'null') || ' PAY=' || "
                   "coalesce(PAY_TM, 'null') || ' RF=' || coalesce(REFUND, 'null') || ' V1=' || coalesce(VACATION_PACK, "
                   "'null') || ' V2=' || coalesce(NIE_AMOUNT, 'null') || ' SB=' || coalesce(SERVICE_BALANCE, 'null') || "
                   "' RATE=' || coalesce(DAILY_RATE, 'null') || ' TR=' || coalesce(TRANSFER_AMOUNT, 'null') || ' DT=' || "
                   "coalesce(DELIVERY_TYPE_ID, 'null') || ' OLD=' || coalesce(FROM_OLD_REC, 'null') || ' NOTES=[' || "
                   "coalesce(NOTES, '') || ']' from TBL_INCOME_TRANSACTION order by ADDRESS_ID, TRANSACTION_DATE, "
                   "INCOME_TRANSACTION_ID"));
        // Only payments with codes 96, 97 and 98 are listed; a change to another payment does not
        // show in the golden text.
        add(Column("select 'payment ' || ADDRESS_ID || ' code=' || PAYMENT_CODE_ID || ' date=' || "
                   "coalesce(TRANSACTION_DATE, 'null') || ' amount=' || coalesce(AMOUNT, 'null') || ' income=' || "
                   "coalesce(INCOME, 'null') || ' income_date=' || coalesce(INCOME_DATE, 'null') || ' term=' || "
                   "coalesce(PAYMENT_TERM, 'null') || ' [' || coalesce(DESCRIPTION, '') || '] ' || "
                   "coalesce(INITIALS, '') from TBL_PAYMENT where PAYMENT_CODE_ID in (96, 97, 98) "
                   "order by ADDRESS_ID, PAYMENT_CODE_ID, PAYMENT_ID"));
        add(Column("select 'expires ' || ADDRESS_ID || ' ' || coalesce(RENEWAL_DATE, 'null') from TBL_ADDRESS "
                   "order by ADDRESS_ID"));
        return out;
    }

    // Compares with the golden file; VX_UPDATE_GOLDEN=1 writes it instead.
    void ExpectGolden(const std::string& text, const std::string& golden)
    {
        const std::string path = DataFile(golden);
        // Only the exact value "1" rewrites the file, and that run returns without comparing
        // anything. With any other value, or none, the text is compared.
        if (const char* update = std::getenv("VX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
            std::ofstream(path) << text;
            return;
        }
        EXPECT_EQ(text, ReadFile(path)) << golden;
    }
};

}  // namespace incometest
