// The task plug-ins of the Python task window: the names of the user's and
// the program's task folders, the conditions, and running a task on the open
// list with and without the user's input.
#include "session/python/TPdgPromptUser.h"
#include "session/python/TPfmPythonReport.h"

#include "foundation/system/VxUserData.h"

#include "session/tests/SessionListSupport.h"
#include "session/tests/NewTestList.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <filesystem>

using namespace sessiontest;
namespace fs = std::filesystem;

namespace {

const char* kProgramTasks = R"(import vx_config_host
from vxtl_plugin import TaskPlugIn


class CountSubscribers(TaskPlugIn):
    Name = 'Count Subscribers'

    def execute(self, listPath, userInput=None):
        database = vx_config_host.ListDatabase(listPath, '', '')
        try:
            return database.query('select count(*) from tbl_address')[0][0]
        finally:
            database.close()


class UpdateTaskPlugins(TaskPlugIn):
    Name = '_UpdateTaskPlugins'

    def execute(self, listPath, userInput=None):
        with open(MARKER, 'w') as out:
            out.write(listPath)
        return 0
)";

const char* kUserTasks = R"(from vxtl_plugin import TaskPlugIn


class AskFirst(TaskPlugIn):
    Name = 'Ask First'
    PromptForUserInput = True
    UserPrompt = 'How many labels?'

    def execute(self, listPath, userInput=None):
        return int(userInput)


class OnlyBig(TaskPlugIn):
    Name = 'Only Big'
    TestForCondition = True

    def TestCondition(self, listPath):
        return listPath.endswith('Big.zcl')


class CountAgain(TaskPlugIn):
    Name = 'count subscribers'

    def execute(self, listPath, userInput=None):
        return -1
)";

class TaskPluginTest : public ::testing::Test {
protected:
    QApplication& app = App();
    ListModules modules;
    AnsweredBoxes boxes;
    std::unique_ptr<TPfmPythonReport> window;
    std::string marker = modules.home / "ran-with";

    void SetUp() override
    {
        // A program folder of the test's own: the program's modules, its own tasks.
        const std::string program = modules.home / "program";
        fs::create_directories(program + "/tasks");
        fs::create_directory_symlink(ProgramFile("lib"), program + "/lib");
        std::string tasks = kProgramTasks;
        tasks.replace(tasks.find("MARKER"), 6, "'" + marker + "'");
        modules.home.Write("program/tasks/program_tasks.py", tasks);
        modules.home.Write("lists/Tasks/user_tasks.py", kUserTasks);
        modules.home.Write("lists/Tasks/_private.py", "raise ImportError('never loaded')\n");
        window = std::make_unique<TPfmPythonReport>(program);
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }
    void TearDown() override
    {
        if (modules.list.IsListOpen())
            modules.list.CloseList();
    }
    void OpenList(const std::string& name, const std::vector<std::string>& subscribers)
    {
        const std::string path = modules.home / ("lists/" + name);
        ASSERT_EQ(sessiontest::NewTestList(modules.list, path), path);
        if (!subscribers.empty())
            AddSubscribers(path, subscribers);
        modules.list.OpenList(path);
    }
    std::vector<std::string> Boxes()
    {
        std::vector<std::string> texts;
        for (const auto& box : boxes.Shown())
            texts.push_back(box.text);
        return texts;
    }
};

TEST_F(TaskPluginTest, NamesComeFromBothFoldersOnceAndSorted)
{
    EXPECT_EQ(window->GetTaskNames(), (std::vector<std::string>{"Ask First", "count subscribers", "Only Big"}));
}

TEST_F(TaskPluginTest, RunningTasks)
{
    // No list: nothing runs, except the plug-in update, which needs none.
    EXPECT_EQ(window->RunTask("Ask First"), 0);
    EXPECT_EQ(window->RunTask("_UpdateTaskPlugins"), 0);
    EXPECT_EQ(ReadFile(marker), ".");
    EXPECT_EQ(window->RunTask("Nothing Such"), -32767);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Unable to perform task Ask First, because list is not open.",
                                                 "Unable to locate task Nothing Such in task directory."}));

    OpenList("Weekly.zcl", {"Ames", "Bond", "Cole"});
    // The user's folder is asked first: its "count subscribers" wins.
    EXPECT_EQ(window->RunTask("Count Subscribers"), -1);

    std::vector<std::string> prompts;
    std::string answer = "12";
    window->PromptUser = [&](const std::string& prompt, std::string& value, QWidget*) {
        prompts.push_back(prompt);
        value = answer;
        return !answer.empty();
    };
    EXPECT_EQ(window->RunTask("Ask First"), 12);
    answer.clear();  // Cancel
    EXPECT_EQ(window->RunTask("Ask First"), 0);
    EXPECT_EQ(prompts, (std::vector<std::string>{"How many labels?", "How many labels?"}));
    const auto shown = Boxes();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[2], "Performed task Count Subscribers, which returned a record count of -1.");
    EXPECT_EQ(shown[3], "Performed task Ask First, which returned a record count of 12.");
}

TEST_F(TaskPluginTest, ATaskOnlyInTheProgramFolderRunsOnTheList)
{
    fs::remove(modules.home / "lists/Tasks/user_tasks.py");
    OpenList("Weekly.zcl", {"Ames", "Bond"});
    EXPECT_EQ(window->RunTask("Count Subscribers"), 2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Performed task Count Subscribers, which returned a record count of 2."});
}

TEST_F(TaskPluginTest, Conditions)
{
    EXPECT_TRUE(window->CheckTaskCondition("Nothing Such"));
    EXPECT_TRUE(window->CheckTaskCondition("Ask First"));    // no condition
    EXPECT_FALSE(window->CheckTaskCondition("Only Big"));    // no list open
    OpenList("Big.zcl", {});
    EXPECT_TRUE(window->CheckTaskCondition("Only Big"));
    modules.list.CloseList();
    OpenList("Small.zcl", {});
    EXPECT_FALSE(window->CheckTaskCondition("Only Big"));
}

TEST(PromptUserDialog, ShowsThePromptAndGivesTheTypedValue)
{
    App();
    TPdgPromptUser dialog;
    dialog.WindowCaption = "  Labels ";
    dialog.PromptText = "How many labels?";
    dialog.Value = "3";
    dialog.FormActivate();
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Labels");
    EXPECT_EQ(dialog.GroupBox1->title().toStdString(), "User Prompt");
    EXPECT_EQ(dialog.Label1->text().toStdString(), "How many labels?");
    EXPECT_EQ(dialog.PVxDBTextEdit1->text().toStdString(), "3");
    EXPECT_LT(dialog.PVxDBTextEdit1->y(), 80);  // just below the one-line prompt
    dialog.PVxDBTextEdit1->setText("40");
    dialog.actOKExecute();
    EXPECT_EQ(dialog.Value, "40");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

}  // namespace
