// The PS Form 3526 report (3S) run as the Reports dialog runs it, its Form
// 3526 dialog answered: OK prints the statement the list holds on its form
// and archives it; Cancel prints and archives nothing.
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"
#include "session/tests/SessionConfigSupport.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestCommands.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

class Form3526Print : public ::testing::Test {
protected:
    void SetUp() override
    {
        TSampleListOptions options;
        options.ListFile = list_;
        options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options.Count = 5;
        MakeSampleList(options);
        // The statement as the dialog stores it in the list's configuration.
        sessiontest::TestConfig config;
        TPdmList list;
        list.OpenList(list_);
        const auto set = [&config](const std::string& key, const TVxVariant& value) {
            config.Service().SetConfigValue(key, value);
        };
        set("List.Publication.Name", std::string("Hill & Dale Gazette"));
        set("List.Publication.StatementofOwnership.FilingDate", std::string("10/01/2026"));
        set("List.Publication.StatementofOwnership.ContactPerson", std::string("Ada Quill"));
        const std::pair<const char*, int> totals[] = {{"LineACol1", 1200}, {"LineB1Col1", 700}, {"LineB2Col1", 200},
                                                      {"LineB3Col1", 50},  {"LineB4Col1", 50},  {"LineD1Col1", 100},
                                                      {"LineGCol1", 100}};
        for (const auto& [key, value] : totals)
            set(std::string("List.Publication.Form3526Totals.") + key, value);
        list.CloseList();
    }

    // The report run with the dialog's answer: the tool's exit status.
    int Run(const std::string& answer, const std::string& pdf)
    {
        return VxRunCommand(std::string(VX_PROGRAM_DIR) + "/report-tool run 3S --list '" + list_ + "' --form-3526 " + answer +
                     " --printer 'file:" + pdf + "' >'" + folder_.File("out") + "' 2>&1");
    }

    // The archived 3S documents of the list.
    std::vector<std::string> ArchivedDocuments() const
    {
        TVxFBDatabase db;
        db.DatabaseName = list_;
        db.Connect();
        TVxFBTransaction tr(db);
        TVxFBQuery q(db, tr);
        q.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where ALPHA_REPORT_ID = '3S'");
        std::vector<std::string> documents;
        for (q.ExecQuery(); !q.Eof(); q.Next())
            documents.push_back(q.Fields(0).AsString());
        q.Close();
        tr.Commit();
        db.Disconnect();
        return documents;
    }

    VxTempFolder folder_;
    std::string list_ = folder_.File("Form.zcl");
};

TEST_F(Form3526Print, OkPrintsTheStatementOnItsFormAndArchivesIt)
{
    const std::string pdf = folder_.File("3S.pdf");
    ASSERT_EQ(Run("OK", pdf), 0) << VxReadText(folder_.File("out"));
    ASSERT_TRUE(std::filesystem::exists(pdf)) << VxReadText(folder_.File("out"));
    ASSERT_EQ(VxRunCommand("pdftotext -layout '" + pdf + "' '" + folder_.File("3S.txt") + "'"), 0);
    const std::string text = VxReadText(folder_.File("3S.txt"));
    EXPECT_NE(text.find("PS Form 3526"), std::string::npos) << text;
    EXPECT_NE(text.find("Hill & Dale Gazette"), std::string::npos) << text;
    EXPECT_NE(text.find("Ada Quill"), std::string::npos) << text;
    EXPECT_NE(text.find("10/01/2026"), std::string::npos) << text;
    // The estimates as entered and the form's sums of line 15: 15c 1000,
    // 15f 1100, 15h 1200, 15i 90.91 percent.
    for (const char* figure : {"700", "1000", "1100", "1200", "90.91"})
        EXPECT_NE(text.find(figure), std::string::npos) << figure << "\n" << text;
    // The percentage with its two decimals only.
    EXPECT_EQ(text.find("90.910"), std::string::npos) << text;
    const std::vector<std::string> archived = ArchivedDocuments();
    ASSERT_EQ(archived.size(), 1u);
    EXPECT_EQ(archived[0].rfind("3526a\r\n<data>", 0), 0u) << archived[0];

    // Printed again for the same filing date: the same row holds the statement.
    ASSERT_EQ(Run("OK", folder_.File("again.pdf")), 0) << VxReadText(folder_.File("out"));
    EXPECT_EQ(ArchivedDocuments().size(), 1u);
}

TEST_F(Form3526Print, CancelPrintsAndArchivesNothing)
{
    const std::string pdf = folder_.File("3S.pdf");
    Run("Cancel", pdf);
    EXPECT_NE(VxReadText(folder_.File("out")).find("result -1"), std::string::npos) << VxReadText(folder_.File("out"));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(ArchivedDocuments().empty());
}

}  // namespace
