// A list made by make-sample-list, opened on the subscriber screen as a new
// user would: every subscriber is saved with OK as it comes, and no box
// refuses it.
#include "SubscriberTestSupport.h"

#include "session/tests/SessionListSupport.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <cstdlib>

namespace {

// Builds a sample list of 40 subscribers with the external program, then opens, validates and
// saves them one after another on a single reused screen. The boxes are answered automatically and
// collected, so a refusal cannot block the loop and is reported as a failure at the end.
TEST(SampleListEditTest, EverySubscriberSavesAsItComes)
{
    sessiontest::ListModules modules;
    sessiontest::AnsweredBoxes boxes;
    EnsureQtApp();
    modules.program.DataModuleCreate();
    const std::string file = modules.home / "lists/Sample.zcl";
    // Both paths are quoted for the shell, since the program and home folders may contain spaces.
    const std::string command = "'" + std::string(VX_PROGRAM_DIR) + "/make-sample-list' '" + file + "' 40 >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    modules.list.OpenList(file);
    ASSERT_FALSE(GetConfigString("List.LastNPCloseIssueDate").empty());
    TPdmEditAddress record(&modules.list);
    TPdgEditAddress screen;
    int saved = 0;
    // The IDs are collected and the read transaction is committed before the first save, so no
    // cursor stays open on the table while its rows change.
    for (const std::string& id : [&] {
             TVxFBTransaction tr(modules.list.dbcList, TVxFBTransaction::Mode::ReadOnly);
             TVxFBQuery q(modules.list.dbcList, tr);
             q.SetSQL("select ADDRESS_ID from TBL_ADDRESS order by ADDRESS_ID");
             std::vector<std::string> ids;
             for (q.ExecQuery(); !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsString());
             q.Close();
             tr.Commit();
             return ids;
         }()) {
        screen.PrepareEdit(std::stoi(id));
        screen.FormShow();
        EXPECT_TRUE(screen.ValidateSubscriber(true)) << "subscriber " << id;
        screen.actOKExecute();
        EXPECT_FALSE(screen.Events().IsOpen()) << "subscriber " << id;
        ++saved;
    }
    // Without this count a list that came out empty would pass the loop unnoticed.
    EXPECT_EQ(saved, 40);
    for (const auto& box : boxes.Shown()) ADD_FAILURE() << box.text;
    modules.list.CloseList();
}

}  // namespace
