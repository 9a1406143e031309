// MakeSampleList: the template restored, then one prepared insert per
// subscriber in one transaction (see SampleList.h).
#include "tools/make-sample-list/SampleList.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "presort/core/VxPostalTables.h"
#include "session/backup/TPdmBackup.h"
#include "tools/make-sample-list/ListGenerators.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Pick indexes these arrays by the seeded random numbers, so adding, removing or reordering an
// entry changes the list a given seed produces.
constexpr std::array kFirstNames = {"James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael",
                                    "Linda", "David", "Elizabeth", "William", "Barbara", "Richard", "Susan",
                                    "Joseph", "Jessica", "Thomas", "Sarah", "Charles", "Karen"};
constexpr std::array kLastNames = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller",
                                   "Davis", "Rodriguez", "Martinez", "Hernandez", "Lopez", "Gonzalez",
                                   "Wilson", "Anderson", "Thomas", "Taylor", "Moore", "Jackson", "Martin"};
constexpr std::array kStreets = {"Main St", "Oak Ave", "Maple Dr", "Cedar Ln", "Pine St", "Elm St",
                                 "Washington Ave", "Lake Rd", "Hill St", "Park Ave", "County Road 12"};
struct Town {
    std::string city;
    std::string state;
    std::string zip;
};

// The towns of the postal tables: every ZIP with its city and state, from
// the label line "CITY ST 12345".
std::vector<Town> TownsOfPostalTables(const std::string& folder)
{
    TVxPostalTables tables(folder);
    std::vector<Town> towns;
    // Tables that do not load give an empty result, which MakeSampleList turns into an exception.
    if (!tables.Loaded()) return towns;
    char zip[8];
    // Tries each five-digit number, zeros in front included, so the towns come out in ascending
    // ZIP order and the first one has the lowest ZIP.
    for (int z = 0; z < 100000; ++z) {
        std::snprintf(zip, sizeof zip, "%05d", z);
        const std::string city = tables.GetCityName(zip);
        if (city.empty()) continue;
        const std::string label = tables.GetText32ByIndex(zip);
        // The state is the two characters after the city and one space: in "ABILENE TX 79601" the
        // city has 7 characters, so the state starts at index 8. A label with nothing beyond that
        // point leaves the state empty.
        const std::string state = label.size() > city.size() + 3 ? label.substr(city.size() + 1, 2) : "";
        towns.push_back({city, state, zip});
    }
    return towns;
}

// Takes one number from the random generator and returns a copy of the entry at its remainder. The
// items must not be empty, since the remainder would divide by zero.
template <class Array>
auto Pick(const Array& items, std::mt19937& random)
{
    return items[random() % items.size()];
}

// The list's subscription rate 1 (6, 12 and 24 months), its Autopay rate
// 100 (one month) and the payment code of the sample payments.
void WriteRates(TVxFBDatabase& db, TVxFBTransaction& tr)
{
    TVxFBQuery q(db, tr);
    // Rate 1 must agree with the rows WriteSubscribers writes: their payments repeat its second
    // term, '1 Year' of 12 months at 54, as literals. The payment code goes in by update or
    // insert, so a template that already has code 2 is no conflict.
    for (const char* sql :
         {"insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_UNIT_ID, PAID, DELIVERY_TYPE_ID, "
          "TERM_NAME_1, TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1, TERM_NAME_2, TERM_LENGTH_2, TERM_RATE_2, TERM_TAX_2, TERM_NAME_3, "
          "TERM_LENGTH_3, TERM_RATE_3, TERM_TAX_3) values (1, 'Standard', 1, 1, 'T', 1, '6 Months', 6, 30, 0, "
          "'1 Year', 12, 54, 0, '2 Years', 24, 100, 0)",
          "insert into TBL_RATE (RATE_ID, RATE_NAME, RATE_TYPE_ID, TERM_UNIT_ID, PAID, DELIVERY_TYPE_ID, TERM_NAME_1, "
          "TERM_LENGTH_1, TERM_RATE_1, TERM_TAX_1) values (100, 'Autopay', 2, 1, 'T', 1, '1 Month', 1, 4.75, 0)",
          "update or insert into TBL_PAYMENT_CODE (PAYMENT_CODE_ID, PAYMENT_CODE) values (2, 'Check') "
          "matching (PAYMENT_CODE_ID)"}) {
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }
}

void WriteSubscribers(const TSampleListOptions& options, const std::vector<Town>& towns)
{
    TVxFBDatabase db;
    db.DatabaseName = options.ListFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery insert(db, tr);
    WriteRates(db, tr);
    insert.SetSQL("insert into TBL_ADDRESS (ADDRESS_ID, NAME_FIRST, NAME_LAST, ADDR1, CITY, STATE, ZIP, PHONE, "
                  "CASS_STATUS, START_DATE, INITIAL_START_DATE, RENEWAL_DATE, RATE_ID, NP_PAY_TYPE_ID, NP_STATUS_ID, "
                  "FIRM_COUNT) values (:ADDRESS_ID, :NAME_FIRST, :NAME_LAST, :ADDR1, :CITY, :STATE, :ZIP, :PHONE, "
                  ":CASS_STATUS, :START_DATE, :START_DATE, :RENEWAL_DATE, 1, 1, 1, 1)");
    TVxFBQuery payment(db, tr);
    payment.SetSQL("insert into TBL_PAYMENT (ADDRESS_ID, DATE_FILED, TRANSACTION_DATE, INCOME_DATE, "
                   "PAYMENT_CODE_ID, DESCRIPTION, AMOUNT, INCOME, TAX, DISCOUNT, PAYMENT_TERM, DELETED, AGED_FLAG, "
                   "RATE_TYPE_ID, RATE_ID, RATE_NAME, TERM_NUMBER, TERM_NAME, TERM_LENGTH, TERM_INCOME, TERM_TAX) "
                   "values (:ADDRESS_ID, :TRANSACTION_DATE, :TRANSACTION_DATE, :TRANSACTION_DATE, 2, 'Check', 54, 54, "
                   "0, 0, :PAYMENT_TERM, 'F', 'F', 1, 1, 'Standard', 2, '1 Year', 12, 54, 0)");
    // The subscribers' numbers, taken from the generator at once.
    TVxFBQuery reserve(db, tr);
    reserve.SetSQL("select gen_id(GEN_TBL_ADDRESS_ID, " + std::to_string(options.Count) + ") from RDB$DATABASE");
    reserve.ExecQuery();
    // gen_id returns the value after the step. From 7 with a count of 1000 it gives 1007, so
    // firstId is 7 and the loop uses 8 to 1007.
    const int firstId = static_cast<int>(reserve.Fields(0).AsInt64()) - options.Count;
    reserve.Close();
    std::mt19937 random(options.Seed);
    for (int i = 1; i <= options.Count; ++i) {
        const Town& town = Pick(towns, random);
        insert.ParamByName("NAME_FIRST").SetAsString(Pick(kFirstNames, random));
        insert.ParamByName("NAME_LAST").SetAsString(Pick(kLastNames, random));
        insert.ParamByName("ADDR1").SetAsString(std::to_string(1 + random() % 9999) + " " + Pick(kStreets, random));
        insert.ParamByName("CITY").SetAsString(town.city);
        insert.ParamByName("STATE").SetAsString(town.state);
        insert.ParamByName("ZIP").SetAsString(town.zip);
        // 7999999999 does not fit 32 bits, so the sum is computed in a wider type and keeps ten
        // digits.
        insert.ParamByName("PHONE").SetAsString(std::to_string(2000000000u + random() % 7999999999u));
        insert.ParamByName("CASS_STATUS").SetAsInteger(1500 + static_cast<int>(random() % 200));
        const double start = 44000 + static_cast<double>(random() % 1500);  // 2020 to 2024
        insert.ParamByName("ADDRESS_ID").SetAsInteger(firstId + i);
        insert.ParamByName("START_DATE").SetAsDate(start);
        // The renewal lies 365 days after the start, the same length as PAYMENT_TERM below, so the
        // one payment covers the whole span.
        insert.ParamByName("RENEWAL_DATE").SetAsDate(start + 365);
        insert.ExecQuery();
        // The year that brought the subscriber to its expiration.
        payment.ParamByName("ADDRESS_ID").SetAsInteger(firstId + i);
        payment.ParamByName("TRANSACTION_DATE").SetAsDate(start);
        payment.ParamByName("PAYMENT_TERM").SetAsInteger(365);
        payment.ExecQuery();
        // Reports full ten thousands only: 25000 subscribers give calls at 10000 and 20000. The
        // callback may be unset.
        if (options.OnProgress && i % 10000 == 0)
            options.OnProgress(i);
    }
    insert.Close();
    payment.Close();
    // The publication enters its mail at the post office of the first ZIP.
    TVxFBQuery config(db, tr);
    config.SetSQL("insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('List.PostalSort.POE.ZIP', :ZIP)");
    config.ParamByName("ZIP").SetAsString(towns.front().zip);
    config.ExecQuery();
    config.Close();
    // Runs after the inserts and in their transaction, so it sees the uncommitted rows. The
    // address ids came from their generator, but rates 1 and 100 were written explicitly, and a
    // rate generator below 100 would later hand out a taken id.
    MoveGeneratorsPastIds(db, tr);
    tr.Commit();
    db.Disconnect();
}

}  // namespace

void RestoreListTemplate(const std::string& templateFile, const std::string& listFile)
{
    TPdmBackup backup;
    // The engine's and gbak's own words, for the failure.
    std::string why;
    backup.Logger = [&why](TVxLogLevel level, const std::string& line) {
        if (level != TVxLogLevel::Error) return;
        // Cuts the 10-character prefix from a logged error. The bare "Restore failed." is dropped
        // because the exception text already says as much; the other errors are joined by line
        // breaks.
        const std::string text = line.rfind("dmBackup: ", 0) == 0 ? line.substr(10) : line;
        if (!text.empty() && text != "Restore failed.") why += (why.empty() ? "" : "\n") + text;
    };
    if (!backup.RestoreList(templateFile, listFile))
        throw EVxException("Unable to create " + listFile + " from " + templateFile + (why.empty() ? "" : ":\n" + why));
}

void MakeSampleList(const TSampleListOptions& options)
{
    std::error_code ec;
    // Stops before anything is written, so neither the restore nor the clean-up below touches a
    // list that was already there.
    if (fs::exists(options.ListFile, ec))
        throw EVxException(options.ListFile + " already exists.");
    RestoreListTemplate(options.TemplateFile, options.ListFile);
    const std::vector<Town> towns =
        TownsOfPostalTables(options.PostalDataFolder.empty() ? PostalDataFolder() : options.PostalDataFolder);
    // WriteSubscribers needs at least one town, both for Pick and for the post office ZIP.
    if (towns.empty())
        throw EVxException("No postal tables in " +
                           (options.PostalDataFolder.empty() ? PostalDataFolder() : options.PostalDataFolder));
    try {
        WriteSubscribers(options, towns);
    } catch (...) {
        // WriteSubscribers has unwound by now, so its database object is gone before the file is
        // removed. The error-code form does not throw on a failed removal, so the original
        // exception is the one that goes on.
        fs::remove(options.ListFile, ec);
        throw;
    }
}
