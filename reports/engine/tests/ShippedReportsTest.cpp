// The report definitions the program ships (runtime/reports): every file
// compiles, carries its built-in row's attributes, and the catalog lists it.
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportDefinitionConverter.h"
#include "reports/engine/definitions/TutReportParser.h"
#include "foundation/system/VxUserData.h"
#include "shell/TPdmProgram.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

const std::string kShipped = std::string(VX_SOURCE_DIR) + "/runtime/reports/";

// The shipped definition files by ID.
std::map<std::string, std::string> ShippedFiles()
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(kShipped)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name.rfind("qprprt", 0) == 0 && name.substr(8) == ".xml")
            files[name.substr(6, 2)] = entry.path().string();
    }
    return files;
}

TEST(ShippedReportsTest, EveryFileCompilesAndCarriesItsRowsAttributes)
{
    const auto files = ShippedFiles();
    ASSERT_GE(files.size(), 15u);
    auto image = std::make_unique<TReportImage>();
    for (const auto& [id, file] : files) {
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(CompileReportDefinition(file, *image));
        EXPECT_FALSE(ReadShortText(*image, ReportImageOffsets::Name).empty());
        const TutReportParser parser(file);
        EXPECT_EQ(parser.GetRootAttribute("AlphaReportID"), id);
        const BuiltInReportAttributes* row = FindBuiltInReportAttributes(id);
        for (int i = 0; i < kExtraReportAttributes; ++i) {
            const ExtraReportAttribute& attribute = ExtraReportAttributes[static_cast<std::size_t>(i)];
            const std::string name = attribute.Name;
            // A report of our own (no built-in row) chooses its categories and
            // its printer; the rest stays as the converter writes it.
            if (row == nullptr && name.rfind("Category", 0) == 0) {
                const std::string flag = parser.GetRootAttribute(attribute.Name);
                EXPECT_TRUE(flag == "Yes" || flag == "No") << name;
                continue;
            }
            if (row == nullptr && name == "OutPutReportEngine") {
                const std::string engine = parser.GetRootAttribute(attribute.Name);
                EXPECT_TRUE(engine == "Page" || engine == "Label" || engine == "Renewal") << engine;
                continue;
            }
            const char* value = row != nullptr && row->ValueOf(i) != nullptr ? row->ValueOf(i) : attribute.Default;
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
        if (id == "1G")  // offered in support mode only
            continue;
        const ReportCtrlFlds* entry = FindReportByID(id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_TRUE(entry->FirstSubDivision) << id;
    }
    FreeReportCatalog(exec);
    SetReportsFolder("");
}

}  // namespace
