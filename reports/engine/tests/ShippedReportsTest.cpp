// The report definitions the program ships (runtime/reports): every file
// compiles, carries its built-in row's attributes, and the catalog lists it.
#include "foundation/system/VxUserData.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/definitions/TutReportParser.h"
#include "session/list/TPdmProgram.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// Checks the definition files under runtime/reports from two sides. ShippedFiles collects them
// into a map keyed by the two-character ID cut from the file name, and both tests walk that map.
// The first compiles each file and compares its root attributes with the built-in row of the same
// ID. The second points the program at the same folder, loads the catalog and looks the IDs up in
// it. It sets the reports folder again at its end, because that setting is not held by the test.
const std::string kShipped = std::string(VX_SOURCE_DIR) + "/runtime/reports/";

// The shipped definition files by ID.
std::map<std::string, std::string> ShippedFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
        const std::string name = entry.path().filename().string();
        // A twelve-character name is the prefix (6), the ID (2) and ".xml" (4), so "qprprt0K.xml"
        // is stored under "0K" and other files in the folder are passed over.
        if (name.size() == 12 && name.rfind("qprprt", 0) == 0 && name.substr(8) == ".xml")
            files[name.substr(6, 2)] = entry.path().string();
    }
    return files;
}

TEST(ShippedReportsTest, EveryFileCompilesAndCarriesItsRowsAttributes)
{
    const auto files = ShippedFiles();
    // Without a lower bound, a folder with no matching files would let the loop below pass without
    // checking anything.
    ASSERT_GE(files.size(), 15u);
    auto image = std::make_unique<TReportImage>();
    for (const auto& [id, file] : files) {
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(CompileReportDefinition(file, *image));
        EXPECT_FALSE(ReadShortText(*image, ReportImageOffsets::Name).empty());
        const TutReportParser parser(file);
        EXPECT_EQ(parser.GetRootAttribute("AlphaReportID"), id);
        const BuiltInReportAttributes* row = FindBuiltInReportAttributes(id);
        if (row == nullptr) {
            // A report without a built-in row sets what the catalog needs to print it.
            EXPECT_NE(parser.GetRootAttribute("OutPutReportEngine"), "");
            EXPECT_EQ(parser.GetRootAttribute("Category01"), "Yes");
            if (!parser.GetRootAttribute("CallingRoutine").empty()) {
                EXPECT_NE(parser.GetRootAttribute("ArchiveFileName"), "");
            }
            continue;
        }
        for (int i = 0; i < kExtraReportAttributes; ++i) {
            const ExtraReportAttribute& attribute = ExtraReportAttributes[static_cast<std::size_t>(i)];
            // A null from ValueOf means the row does not set this attribute, so the file must
            // carry the attribute's default instead.
            const char* value = row->ValueOf(i) != nullptr ? row->ValueOf(i) : attribute.Default;
            EXPECT_EQ(parser.GetRootAttribute(attribute.Name), value) << attribute.Name;
        }
    }
}

TEST(ShippedReportsTest, TheCatalogListsEveryShippedReport)
{
    VxTestHives hives;
    TPdmProgram program;
    program.SetProgramFolder(VX_PROGRAM_DIR);
    program.DataModuleCreate();
    SetReportsFolder(kShipped);
    TReportExecute exec;
    LoadReportCatalog(exec);
    for (const auto& [id, file] : ShippedFiles()) {
        // 1G is offered in the support run modes only, the pallet placards with pallets.
        if (id == "1G" || id == "32" || id == "38" || id == "1B" || id == "1C")
            continue;
        const ReportCtrlFlds* entry = FindReportByID(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_TRUE(entry->FirstSubDivision) << id;
    }
    FreeReportCatalog(exec);
    SetReportsFolder("");
}

}  // namespace
