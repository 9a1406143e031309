// The list tables demo: ui-script starts the program on a list with pallet
// exceptions, opens the pallet editor and presses OK, then adds a sublist
// whose condition is refused and one that works. The list keeps every
// pallet entry and only the working sublist. Runs data/list-tables.uiscript.
#include "ListSetupFixture.h"

#include "foundation/system/VxUserData.h"

#include <QProcess>

#include <cstdlib>

using namespace listconfigtest;

namespace {

class ListTablesDemo : public ListFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }
};

}  // namespace

TEST_F(ListTablesDemo, PalletEntriesAreKeptAndOnlyTheWorkingSublistIsAdded)
{
    // The pallet editor is a support tool: the program runs in support mode.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    SetKey("List.Newspaper.Type", TVxVariant(1));
    SetKey("List.PostalSort.Periodical.Pallet.Enabled", TVxVariant(true));
    SetKey("List.PostalSort.Periodical.Pallet.Exceptions", TVxVariant(std::string("S123,A12345,D123,MADOK")));
    const std::string generator = Rows("select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE");
    const std::string path = list.GetListPath();
    list.CloseList();

    const char* keep = std::getenv("VX_DEMO_SHOTS");
    const std::string shots = keep && *keep ? std::string(keep) : home / "shots";
    std::filesystem::create_directories(shots);
    std::string script = shelltest::ReadFile(std::string(VX_SOURCE_DIR) + "/listconfig/tests/data/list-tables.uiscript");
    for (auto at = script.find("@SHOTS@"); at != std::string::npos; at = script.find("@SHOTS@", at))
        script.replace(at, 7, shots);
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own offscreen screen
    run.setProcessEnvironment(environment);
    run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/ui-script"),
              {QString::fromStdString(path), QString::fromStdString(home.Write("demo.uiscript", script))});
    ASSERT_TRUE(run.waitForFinished(120000));
    const std::string output = run.readAll().toStdString();
    ASSERT_EQ(run.exitCode(), 0) << output;
    EXPECT_NE(output.find("D123"), std::string::npos) << output;
    EXPECT_TRUE(shelltest::Exists(shots + "/sublists.png")) << output;

    list.OpenList(path);
    EXPECT_EQ(Key("List.PostalSort.Periodical.Pallet.Exceptions").AsString(), "A12345,MADOK,S123,D123");
    EXPECT_EQ(Rows("select SUBLIST_ID, NAME, WHERE_CLAUSE from TBL_SUBLIST"), "1|Carrier C001|CARRT = 'C001'\n");
    EXPECT_EQ(Rows("select gen_id(GEN_TBL_ADDRESS_ID, 0) from RDB$DATABASE"), generator);
}
