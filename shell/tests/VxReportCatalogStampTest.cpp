// The report catalog's stamp: the same catalog gives the same stamp, any
// change of its definition files or of the program's version another; the
// stamps recorded per list live in the user's hive.
#include "shell/window/VxReportCatalogStamp.h"

#include "session/tests/SessionTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace sessiontest;
namespace fs = std::filesystem;

// Checks a stamp computed from a version text and the .xml files of a folder, the stamps kept per
// list, and the identity that tells one list file from another. Each test makes its own TempHome
// before it calls in and builds its paths from it.
TEST(ReportCatalogStamp, ChangesWithTheDefinitionsAndTheVersionOnly)
{
    TempHome home;
    const std::string folder = home / "reports";
    home.Write("reports/qprprt01.xml", "<report/>");
    home.Write("reports/qprprt02.xml", "<report/>");
    home.Write("reports/notes.txt", "not a definition");
    const std::string stamp = ReportCatalogStamp("6.2.0.1", folder);
    EXPECT_EQ(ReportCatalogStamp("6.2.0.1", folder), stamp);
    home.Write("reports/notes.txt", "still not a definition");
    EXPECT_EQ(ReportCatalogStamp("6.2.0.1", folder), stamp);

    EXPECT_NE(ReportCatalogStamp("6.2.0.2", folder), stamp);
    // The content stays as it was and only the write time moves, by a fixed five seconds, so the
    // result does not depend on how finely the file system keeps time.
    const auto later = fs::last_write_time(folder + "/qprprt02.xml") + std::chrono::seconds(5);
    fs::last_write_time(folder + "/qprprt02.xml", later);
    const std::string touched = ReportCatalogStamp("6.2.0.1", folder);
    EXPECT_NE(touched, stamp);
    home.Write("reports/qprprt03.xml", "<report/>");
    // Compared with touched, not with stamp, so the added file alone must account for the change.
    EXPECT_NE(ReportCatalogStamp("6.2.0.1", folder), touched);
}

TEST(ReportCatalogStamp, EachListKeepsItsOwnStamp)
{
    TempHome home;
    // The equals sign in the name would cut the key short in a store that splits its lines at the
    // first one.
    const std::string weekly = home / "lists/Weekly = News.zcl", daily = home / "lists/Daily.zcl";
    EXPECT_EQ(ListReportStamp(weekly), "");
    SetListReportStamp(weekly, "6.2|00ff");
    SetListReportStamp(daily, "6.1|0001");
    EXPECT_EQ(ListReportStamp(weekly), "6.2|00ff");
    EXPECT_EQ(ListReportStamp(daily), "6.1|0001");
}

TEST(ReportCatalogStamp, AListCopiedOverItsPathIsAnotherFile)
{
    TempHome home;
    const std::string list = home.Write("lists/Weekly.zcl", "rows"), copy = home / "lists/copy.zcl";
    const std::string identity = ListFileIdentity(list);
    ASSERT_FALSE(identity.empty());
    home.Write("lists/Weekly.zcl", "rows written in place");
    EXPECT_EQ(ListFileIdentity(list), identity);
    fs::copy_file(list, copy);
    // The copy was made while the original still existed, so they are two files; the rename puts
    // the copy's under the old path.
    fs::rename(copy, list);
    EXPECT_NE(ListFileIdentity(list), identity);
    EXPECT_EQ(ListFileIdentity(home / "lists/Gone.zcl"), "");
}
