// MakeSampleList: the template restored, then one prepared insert per
// subscriber in one transaction (see SampleList.h).
#include "tools/make-sample-list/SampleList.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "presort/core/VxPostalTables.h"
#include "shell/TPdmBackup.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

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
    if (!tables.Loaded()) return towns;
    char zip[8];
    for (int z = 0; z < 100000; ++z) {
        std::snprintf(zip, sizeof zip, "%05d", z);
        const std::string city = tables.GetCityName(zip);
        if (city.empty()) continue;
        const std::string label = tables.GetText32ByIndex(zip);
        const std::string state = label.size() > city.size() + 3 ? label.substr(city.size() + 1, 2) : "";
        towns.push_back({city, state, zip});
    }
    return towns;
}

template <class Array>
auto Pick(const Array& items, std::mt19937& random)
{
    return items[random() % items.size()];
}

void WriteSubscribers(const TSampleListOptions& options, const std::vector<Town>& towns)
{
    TVxFBDatabase db;
    db.DatabaseName = options.ListFile;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery insert(db, tr);
    insert.SetSQL("insert into TBL_ADDRESS (NAME_FIRST, NAME_LAST, ADDR1, CITY, STATE, ZIP, PHONE, "
                  "CASS_STATUS, START_DATE, RENEWAL_DATE) values (:NAME_FIRST, :NAME_LAST, :ADDR1, :CITY, "
                  ":STATE, :ZIP, :PHONE, :CASS_STATUS, :START_DATE, :RENEWAL_DATE)");
    std::mt19937 random(options.Seed);
    for (int i = 1; i <= options.Count; ++i) {
        const Town& town = Pick(towns, random);
        insert.ParamByName("NAME_FIRST").SetAsString(Pick(kFirstNames, random));
        insert.ParamByName("NAME_LAST").SetAsString(Pick(kLastNames, random));
        insert.ParamByName("ADDR1").SetAsString(std::to_string(1 + random() % 9999) + " " + Pick(kStreets, random));
        insert.ParamByName("CITY").SetAsString(town.city);
        insert.ParamByName("STATE").SetAsString(town.state);
        insert.ParamByName("ZIP").SetAsString(town.zip);
        insert.ParamByName("PHONE").SetAsString(std::to_string(2000000000u + random() % 7999999999u));
        insert.ParamByName("CASS_STATUS").SetAsInteger(1500 + static_cast<int>(random() % 200));
        const double start = 44000 + static_cast<double>(random() % 1500);  // 2020 to 2024
        insert.ParamByName("START_DATE").SetAsDate(start);
        insert.ParamByName("RENEWAL_DATE").SetAsDate(start + 365);
        insert.ExecQuery();
        if (options.OnProgress && i % 10000 == 0)
            options.OnProgress(i);
    }
    insert.Close();
    // The publication enters its mail at the post office of the first ZIP.
    TVxFBQuery config(db, tr);
    config.SetSQL("insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values ('List.PostalSort.POE.ZIP', :ZIP)");
    config.ParamByName("ZIP").SetAsString(towns.front().zip);
    config.ExecQuery();
    config.Close();
    tr.Commit();
    db.Disconnect();
}

}  // namespace

void MakeSampleList(const TSampleListOptions& options)
{
    std::error_code ec;
    if (fs::exists(options.ListFile, ec))
        throw EVxException(options.ListFile + " already exists.");
    TPdmBackup backup;
    if (!backup.RestoreList(options.TemplateFile, options.ListFile))
        throw EVxException("Unable to create " + options.ListFile + " from " + options.TemplateFile);
    const std::vector<Town> towns =
        TownsOfPostalTables(options.PostalDataFolder.empty() ? PostalDataFolder() : options.PostalDataFolder);
    if (towns.empty())
        throw EVxException("No postal tables in " +
                           (options.PostalDataFolder.empty() ? PostalDataFolder() : options.PostalDataFolder));
    try {
        WriteSubscribers(options, towns);
    } catch (...) {
        fs::remove(options.ListFile, ec);
        throw;
    }
}
