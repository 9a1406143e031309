// The Configure List demo: ui-script starts the program on a new list,
// chooses File > Configure List..., checks Newspaper and Shopper, types the
// post office ZIP, looks its Non-DDU key up and presses OK; the list then
// holds the keys. Runs the committed script data/configure-list.uiscript.
#include "ListSetupFixture.h"
#include "testsupport/QProcessWatch.h"

#include "tools/make-postal-tables/SyntheticPostalTables.h"

#include <QProcess>

#include <cstdlib>

using namespace listconfigtest;

namespace {

class ConfigureListDemo : public ListFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }
};

std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(ConfigureListDemo, NewspaperShopperAndLookedUpKeyReachTheList)
{
    // The program folder holds the synthetic tables of 300 ZIPs.
    const std::string zip = WriteSyntheticPostalTables(home / "postal").Zips.front();
    const std::string path = list.GetListPath();
    list.CloseList();

    // VX_DEMO_SHOTS keeps the screenshots of the pages in a folder of one's own.
    const char* keep = std::getenv("VX_DEMO_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : home / "shots";
    std::filesystem::create_directories(shots);
    const std::string script = home.Write(
        "demo.uiscript", Replaced(Replaced(sessiontest::ReadFile(std::string(VX_SOURCE_DIR) +
                                                                  "/listconfig/tests/data/configure-list.uiscript"),
                                           "@ZIP@", zip),
                                  "@SHOTS@", shots));
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    // ui-script sets up its own desktop-sized offscreen screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");
    run.setProcessEnvironment(environment);
    run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/ui-script"),
              {QString::fromStdString(path), QString::fromStdString(script)});
    vxtest::VxProgressWatch watch(std::chrono::seconds(120));
    watch.Watch(home.path()).Log(home.path());
    ASSERT_EQ(vxtest::WaitForProcess(run, watch), "");
    const std::string output = run.readAll().toStdString();
    ASSERT_EQ(run.exitCode(), 0) << output;
    EXPECT_TRUE(sessiontest::Exists(shots + "/districts.png")) << output;

    list.OpenList(path);
    EXPECT_EQ(Key("List.Newspaper.Type").AsInt32(), 1);
    EXPECT_EQ(Key("List.Shopper.Type").AsInt32(), 1);
    EXPECT_EQ(Key("List.PostalSort.POE.ZIP").AsString(), zip);
    EXPECT_EQ(Key("List.PostalSort.POE.LocaleKey").AsString(), "C" + zip);
}
