// The report catalog over a reports folder of real files, with the
// categories of the program database.
#include "foundation/system/VxUserData.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/tests/ReportTestFiles.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/tests/SessionConfigSupport.h"
#include "testsupport/VxTestDatabase.h"
#include "testsupport/VxTestErrors.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using reporttest::WriteDefinition;

// The catalog, its name list and the current report are globals, so TearDown frees them and resets
// the folder; otherwise the next test would start with this one's entries.
class ReportCatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.SetProgramFolder(VX_PROGRAM_DIR);
        program_.DataModuleCreate();
        SetReportsFolder(reports_.Path());
    }
    void TearDown() override
    {
        FreeReportCatalog(exec_);
        SetReportsFolder("");
    }

    VxTestHives hives_;
    VxTempFolder reports_;
    TPdmProgram program_;
    TReportExecute exec_;
};

TEST_F(ReportCatalogTest, OneEntryPerSubdivisionInIDOrder)
{
    // The two lists run in parallel: subdivision J takes archive name aJ. The category values
    // count in upper, lower or mixed case.
    WriteDefinition(reports_, "0D",
                    {{"Name", "Carrier Draw"}, {"Category01", "Yes"}, {"Category03", "yes"}, {"Category04", "YES"},
                     {"CRSubDivision", "8,J,K,L,M"}, {"ArchiveFileName", "a8,aJ,aK,aL,aM"}, {"CallingRoutine", "CI_RT"}});
    WriteDefinition(reports_, "01", {{"Name", "Subscriber List"}, {"Category01", "Yes"}, {"CRSubDivision", "0"}});
    // Either file would end the load with an error if it were read; 3W lies past the last ID, 3V.
    reports_.Write("qprprt0d.xml", "not even XML");  // lower-case IDs are never tried
    reports_.Write("qprprt3W.xml", "not even XML");

    LoadReportCatalog(exec_);
    ASSERT_TRUE(ReportCatalog);
    ASSERT_EQ(ReportCatalog->size(), 6u);
    const auto& entries = *ReportCatalog;
    EXPECT_EQ(entries[0]->AlphaReportID, "01");
    EXPECT_EQ(entries[0]->CRSubDivision, "0");
    const char* subdivisions[] = {"8", "J", "K", "L", "M"};
    for (int i = 0; i < 5; ++i) {
        const ReportCtrlFlds& e = *entries[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(e.AlphaReportID, "0D");
        EXPECT_EQ(e.CRSubDivision, subdivisions[i]);
        EXPECT_EQ(e.ArchiveFileName, std::string("a") + subdivisions[i]);
        EXPECT_EQ(e.FirstSubDivision, i == 0);
        EXPECT_TRUE(e.SubDivided);
        EXPECT_EQ(e.CallingRoutine, "CI_RT");
    }
    EXPECT_FALSE(entries[0]->SubDivided);
    // A load leaves the current report on the last entry. It points into the catalog, so freeing
    // the catalog must also null it.
    EXPECT_EQ(CurrentReport, entries[5].get());

    // Names are listed once per report, not per subdivision: 2 names for 6 entries. The ID stands
    // at offset 31, and either order of the two is accepted.
    ASSERT_EQ(CatalogNames.size(), 2u);
    EXPECT_EQ(CatalogNames[0].size(), 39u);
    EXPECT_EQ(CatalogNames[0].substr(31, 2) + CatalogNames[1].substr(31, 2) == "010D" ||
                  CatalogNames[0].substr(31, 2) + CatalogNames[1].substr(31, 2) == "0D01",
              true);

    // The search gives the first subdivision, distinguishes case, and returns null for a valid ID
    // without a file.
    EXPECT_EQ(FindReportByID("0D"), entries[1].get());
    EXPECT_EQ(FindReportByID("0d"), nullptr);
    EXPECT_EQ(FindReportByID("3V"), nullptr);

    // The categories of the program database, sorted by line, "All
    // Reports" first; the memberships of every entry.
    ASSERT_EQ(exec_.CategoryNames.size(), 7u);
    EXPECT_EQ(exec_.CategoryNames[0], "All Reports                    01");
    EXPECT_TRUE(std::is_sorted(exec_.CategoryNames.begin(), exec_.CategoryNames.end()));
    // A member is a five-digit category number followed by the report ID, here 00001 and 01.
    EXPECT_EQ(exec_.CategoryMembers.front(), "000010" "1");
    EXPECT_EQ(std::count(exec_.CategoryMembers.begin(), exec_.CategoryMembers.end(), "000030D"), 5);
    // Report 01 is in one category and each of the five 0D entries in three: 1 + 5 * 3 = 16.
    EXPECT_EQ(exec_.CategoryMembers.size(), 1u + 5 * 3);
    EXPECT_EQ(exec_.ReportsFolder, reports_.Path() + "/");

    FreeReportCatalog(exec_);
    EXPECT_FALSE(ReportCatalog);
    EXPECT_EQ(CurrentReport, nullptr);
    EXPECT_TRUE(CatalogNames.empty());
    EXPECT_TRUE(exec_.CategoryMembers.empty());
    EXPECT_EQ(FindReportByID("01"), nullptr);
}

TEST_F(ReportCatalogTest, AttributesAndTheFixedFlagsByID)
{
    WriteDefinition(reports_, "01", {{"CharactersPerInch", "12"}, {"OutputReportType", "mailLabel"},
                                     {"Format", "Labels"}, {"NorthSouthLabels", "Yes"}, {"SecondReportID", "0d"}});
    WriteDefinition(reports_, "02", {{"CharactersPerInch", "10"}, {"OutputReportType", "LABEL"}});
    WriteDefinition(reports_, "03", {{"CharactersPerInch", "17"}, {"OutputReportType", "Postcard"}});
    WriteDefinition(reports_, "04", {{"CharactersPerInch", ""}});
    WriteDefinition(reports_, "2T");
    WriteDefinition(reports_, "1I");
    WriteDefinition(reports_, "35");
    WriteDefinition(reports_, "0H");
    LoadReportCatalog(exec_);
    // A pitch of 10 or 12 is kept, while 17 and an empty value become 15. The last four
    // definitions are written without attributes, so the flags in which they differ, such as XslFo
    // for 2T or unlisted for 35, come from the ID.
    struct Case {
        const char* ID;
        int Cpi, Type;
        bool XslFo, Listed;
        int Product, Bundle;
    } cases[] = {
        {"01", 12, 2, false, true, 0, 0}, {"02", 10, 0, false, true, 0, 0}, {"03", 15, 6, false, true, 0, 0},
        {"04", 15, 0, false, true, 0, 0}, {"2T", 12, 0, true, true, 1, 0},  {"1I", 12, 0, false, true, 1, 1},
        {"35", 12, 0, false, false, 0, 0}, {"0H", 12, 0, false, true, 2, 0},
    };
    for (const Case& c : cases) {
        const ReportCtrlFlds* e = FindReportByID(c.ID);
        ASSERT_NE(e, nullptr) << c.ID;
        EXPECT_EQ(e->CharactersPerInch, c.Cpi) << c.ID;
        EXPECT_EQ(e->OutputReportType, c.Type) << c.ID;
        EXPECT_EQ(e->XslFoReport, c.XslFo) << c.ID;
        EXPECT_EQ(e->Listed, c.Listed) << c.ID;
        EXPECT_EQ(e->ProductClass, c.Product) << c.ID;
        EXPECT_EQ(e->BundleClass, c.Bundle) << c.ID;
        EXPECT_EQ(e->CharactersPerLine, 80) << c.ID;
        EXPECT_EQ(e->LinesPerPage, 66) << c.ID;
        EXPECT_FALSE(e->WidePage);
    }
    // Format and the second report's ID are stored in upper case: 0d becomes 0D.
    const ReportCtrlFlds* first = FindReportByID("01");
    EXPECT_EQ(first->Format, "LABELS");
    EXPECT_TRUE(first->NorthSouthLabels);
    EXPECT_EQ(first->SecondReportID, "0D");
}

TEST_F(ReportCatalogTest, AFailedLoadNamesTheFileAndLeavesNoCatalog)
{
    // 01 is valid and comes before 05 in ID order, so its entry must be dropped too when 05 fails.
    WriteDefinition(reports_, "01");
    const std::string bad = WriteDefinition(reports_, "05", {{"LinesPerPage", "many"}});
    std::string error = ErrorOf([&] { LoadReportCatalog(exec_); });
    EXPECT_NE(error.find(bad), std::string::npos) << error;
    EXPECT_NE(error.find("LinesPerPage"), std::string::npos) << error;
    EXPECT_FALSE(ReportCatalog);
    EXPECT_EQ(FindReportByID("01"), nullptr);
    EXPECT_TRUE(CatalogNames.empty());

    // The Report element is never closed, so the error now comes from the XML and still has to
    // name the file.
    const std::string broken = reports_.Write("qprprt05.xml", "<Report Name=\"x\">\n");
    error = ErrorOf([&] { LoadReportCatalog(exec_); });
    EXPECT_NE(error.find(broken), std::string::npos) << error;
    EXPECT_FALSE(ReportCatalog);

    // A file that cannot be read at all.
    std::filesystem::remove(broken);
    // A folder under the file's name exists but cannot be read as a file; it must raise an error
    // and not pass for a missing report.
    std::filesystem::create_directory(broken);
    error = ErrorOf([&] { LoadReportCatalog(exec_); });
    EXPECT_NE(error.find(broken), std::string::npos) << error;
    EXPECT_FALSE(ReportCatalog);

    // The categories cannot be read.
    std::filesystem::remove(broken);
    // 05 is valid again, which leaves the database as the one thing to fail. Its name is copied
    // before the disconnect for the expected message.
    WriteDefinition(reports_, "05");
    const std::string database = program_.dbcProgram.DatabaseName;
    program_.dbcProgram.Disconnect();
    error = ErrorOf([&] { LoadReportCatalog(exec_); });
    EXPECT_NE(error.find("The report categories cannot be read from " + database), std::string::npos) << error;
    EXPECT_FALSE(ReportCatalog);
    EXPECT_TRUE(exec_.CategoryNames.empty());
}

TEST_F(ReportCatalogTest, SupportModeAndPalletsDecideFourReports)
{
    // All six definitions exist, so an ID absent from the lists below was left out by the run mode
    // or the pallet settings.
    for (const char* id : {"01", "1G", "32", "38", "1B", "1C"})
        WriteDefinition(reports_, id);
    const auto ids = [] {
        std::string all;
        for (const auto& e : *ReportCatalog)
            all += e->AlphaReportID + " ";
        return all;
    };
    LoadReportCatalog(exec_);
    EXPECT_EQ(ids(), "01 ");

    // The pallet settings sit under List in the configuration tree, so a list is made and opened
    // before they are set.
    VxTempFolder lists;
    TSampleListOptions options;
    options.ListFile = lists.File("Sample.zcl");
    options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
    options.Count = 1;
    MakeSampleList(options);
    sessiontest::TestConfig config;
    TPdmList list;
    list.OpenList(options.ListFile);
    TPVxUserData().SetRunMode(TPVxUserData::rmDebug);
    ConfigTree->List.PostalSort.Periodical.Pallet.Enabled.SetAsBoolean(true);
    // The settings take effect while loading, so a change shows once the catalog is freed and
    // loaded again.
    FreeReportCatalog(exec_);
    LoadReportCatalog(exec_);
    EXPECT_EQ(ids(), "01 1G 32 38 ");

    TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
    ConfigTree->List.PostalSort.Periodical.Pallet.Enabled.SetAsBoolean(false);
    ConfigTree->List.PostalSort.Standard.Pallet.Enabled.SetAsBoolean(true);
    FreeReportCatalog(exec_);
    LoadReportCatalog(exec_);
    // Without debug mode and periodical pallets, 1G, 32 and 38 are gone again; standard pallets
    // bring in 1B and 1C.
    EXPECT_EQ(ids(), "01 1B 1C ");
    list.CloseList();
}

TEST(ReportIDsTest, The127IDsInTheirOrder)
{
    const auto& ids = ReportIDs();
    // The second character runs from 0 to 9 and then A to V, 32 values. 00 is left out, so group 0
    // has 31 IDs and groups 1 to 3 have 32 each: 31 + 3 * 32 = 127. Index 30 is therefore 0V and
    // index 31 is 10.
    ASSERT_EQ(ids.size(), 127u);
    EXPECT_EQ(ids.front(), "01");
    EXPECT_EQ(ids[8], "09");
    EXPECT_EQ(ids[9], "0A");
    EXPECT_EQ(ids[30], "0V");
    EXPECT_EQ(ids[31], "10");
    EXPECT_EQ(ids.back(), "3V");
}

}  // namespace
