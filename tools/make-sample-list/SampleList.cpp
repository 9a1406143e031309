// MakeSampleList: the template restored, then one prepared insert per
// subscriber in one transaction (see SampleList.h).
#include "tools/make-sample-list/SampleList.h"

#include "base/VxException.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "shell/TPdmBackup.h"

#include <array>
#include <filesystem>
#include <random>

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
    const char* city;
    const char* state;
    int zip;
};
constexpr std::array kTowns = {Town {"Springfield", "IL", 62701}, Town {"Madison", "WI", 53703},
                               Town {"Franklin", "TN", 37064},    Town {"Greenville", "SC", 29601},
                               Town {"Clinton", "IA", 52732},     Town {"Salem", "OR", 97301},
                               Town {"Fairview", "PA", 16415},    Town {"Georgetown", "TX", 78626}};

template <class Array>
auto Pick(const Array& items, std::mt19937& random)
{
    return items[random() % items.size()];
}

void WriteSubscribers(const TSampleListOptions& options)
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
        const Town town = Pick(kTowns, random);
        insert.ParamByName("NAME_FIRST").SetAsString(Pick(kFirstNames, random));
        insert.ParamByName("NAME_LAST").SetAsString(Pick(kLastNames, random));
        insert.ParamByName("ADDR1").SetAsString(std::to_string(1 + random() % 9999) + " " + Pick(kStreets, random));
        insert.ParamByName("CITY").SetAsString(town.city);
        insert.ParamByName("STATE").SetAsString(town.state);
        insert.ParamByName("ZIP").SetAsString(std::to_string(town.zip + static_cast<int>(random() % 20)));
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
    try {
        WriteSubscribers(options);
    } catch (...) {
        fs::remove(options.ListFile, ec);
        throw;
    }
}
