// The session ended by SIGTERM while a carrier's Add dialog is open, for
// each carrier tab: the dialog drops its new carrier while the list is
// still open, the program ends with 128 + 15 and writes no crash report,
// and the list holds no half-added carrier.
#include "ListSetupFixture.h"

#include <filesystem>

using namespace listconfigtest;

namespace {

using CarrierSessionEnd = UiScriptDemo;

struct TCarrierTab {
    const char* tab;
    const char* form;
    const char* table;
};

constexpr TCarrierTab kTabs[] = {
    {"Racks", "PdgEditRack", "TBL_RACK"},
    {"Dealers", "PdgEditAgent", "TBL_AGENT"},
    {"Contractors", "PdgEditContractor", "TBL_CONTRACTOR"},
    {"Home Delivery Routes", "PdgEditDR", "TBL_DELIVERY_ROUTE"},
};

// The crash reports in the program's temporary folder.
int CrashReports(const std::string& folder)
{
    int count = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("crash-", 0) == 0) ++count;
    return count;
}

}  // namespace

TEST_F(CarrierSessionEnd, SigtermWithAnAddDialogOpenEndsTheSessionCleanly)
{
    const std::string path = list.GetListPath();
    const std::string temp = home / "tmp/VextorialRoriravidev";
    for (const TCarrierTab& kind : kTabs) {
        SCOPED_TRACE(kind.tab);
        const std::string script = std::string("answer Yes\nwait PfmMain\nchoose pc ") + kind.tab +
                                   "\nclick btnAdd\nwait " + kind.form + "\nends\n";
        std::filesystem::remove(temp + "/roriravidev.log");
        const TSignalledRun run = RunScriptAndSignal(path, script, "> ends", SIGTERM);
        ASSERT_TRUE(run.ended) << run.output;
        EXPECT_EQ(run.status, 128 + SIGTERM) << run.output;
        EXPECT_EQ(CrashReports(temp), 0) << run.output;
        const std::string log = sessiontest::ReadFile(temp + "/roriravidev.log");
        const auto received = log.find("Roriravidev received signal 15.");
        ASSERT_NE(received, std::string::npos) << log;
        EXPECT_NE(log.find("Roriravidev is done shutting down.", received), std::string::npos) << log;
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
        EXPECT_EQ(Rows(std::string("select count(*) from ") + kind.table), "0\n");
        list.CloseList();
    }
}
