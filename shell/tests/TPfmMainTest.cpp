// The program's main road, run whole on the offscreen platform: the entry
// creates the forms and data modules in order and shuts down cleanly; a list
// named on the command line opens on the second heartbeat tick; a list that
// another program holds is refused; a verb writes its automation log; and a
// paused heartbeat does nothing. The ticks are driven by hand, not by time.
#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/TPdgPropertyEditor.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/crash/CrashReport.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmSystem.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"
#include "session/python/VxListAudit.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/dialogs/TPdgPruneRecords.h"
#include "shell/start/VxProgramEntry.h"
#include "shell/window/TPfmMain.h"

#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxTestCommands.h"
#include "session/tests/NewTestList.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QProcess>
#include <QPushButton>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;
using sessiontest::App;

namespace {

// One run of the program in a temporary home: registry hives, data folder
// and temporary folder all below it.
class ProgramRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        App();
        static const fs::path base = fs::temp_directory_path();  // before TMPDIR points into a run
        std::string pattern = (base / "vxmain-XXXXXX").string();
        home_ = ::mkdtemp(pattern.data());
        for (const char* sub : {"tmp", "config", "machine", "data", "lists"}) fs::create_directories(home_ / sub);
        for (const char* name : kEnvironment) {
            const char* value = ::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
        ::setenv("HOME", home_.c_str(), 1);
        ::setenv("TMPDIR", (home_ / "tmp").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home_ / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
        ::setenv("VX_MACHINE_DIR", (home_ / "machine").c_str(), 1);
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
        answer_ = std::make_unique<vxui::ScopedMessageBoxAnswer>([this](const vxui::MessageBoxRequest& box) {
            boxes_.push_back(box.text);
            if (box.buttons & vxui::mbIgnore) return int(vxui::mrIgnore);  // the small offscreen screen
            if (box.type == vxui::MsgDlgType::mtConfirmation) return int(vxui::mrYes);
            return vxui::DefaultResultOf(box.buttons);
        });
    }

    void TearDown() override
    {
        answer_.reset();
        NeighbourServices() = {};
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name.c_str(), value->c_str(), 1) : ::unsetenv(name.c_str());
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    // A fresh list from the template, made before the program starts.
    std::string MakeList(const std::string& name)
    {
        TPdmProgram program;
        program.SetProgramFolder(VX_PROGRAM_DIR);
        TPdmUser user;
        TPdmBackup backup;
        TPdmList list;
        std::string made = sessiontest::NewTestList(list, (home_ / "lists" / name).string());
        EXPECT_FALSE(made.empty());
        return made;
    }

    void RegisterForms(TVxApplication& app)
    {
        auto record = [this](const char* name, std::function<std::shared_ptr<void>()> make) {
            return [this, name, make] {
                created_.push_back(name);
                return make();
            };
        };
        app.Register("TPdmProgram", record("TPdmProgram", [] {
                         auto made = MakeSingleton(dmProgram);
                         dmProgram->SetProgramFolder(VX_PROGRAM_DIR);
                         dmProgram->DataModuleCreate();
                         return made;
                     }));
        app.Register("TPdmUser", record("TPdmUser", [] { return MakeSingleton(dmUser); }));
        app.Register("TPfmMain", record("TPfmMain", [] { return MakeSingleton(PfmMain); }));
        app.Register("TPdmBackup", record("TPdmBackup", [] { return MakeSingleton(dmBackup); }));
        app.Register("TPVxStatusDialog", record("TPVxStatusDialog", [] {
                         auto dialog = std::make_shared<TPVxStatusDialog>();
                         TPVxStatusDialog::SetProgramWide(dialog.get());
                         return std::shared_ptr<void>(dialog, dialog.get());
                     }));
        app.Register("TPfmPythonReport",
                     record("TPfmPythonReport", [] { return MakeSingleton(PfmPythonReport, VX_PROGRAM_DIR); }));
        app.Register("TPdmSystem", record("TPdmSystem", [] {
                         auto made = MakeSingleton(dmSystem);
                         dmSystem->DataModuleCreate();
                         return made;
                     }));
        app.Register("TPdmList", record("TPdmList", [] { return MakeSingleton(dmList); }));
    }

    // Runs the program with `args`; `during` runs in place of the message
    // loop, with the main window shown.
    int Run(const std::vector<std::string>& args, std::function<void()> during)
    {
        TProgramEntryHooks hooks;
        hooks.registerForms = [this](TVxApplication& app) { RegisterForms(app); };
        hooks.configure = [this] {
            created_.push_back("configuration");
            auto config = std::make_unique<TvxConfig>(PfmPythonReport->peMain(), PfmPythonReport->pdv());
            config->SetSchema(std::string(VX_PROGRAM_DIR) + "/vxConfig.xml");
            config->AddEngine("winreg", "User", "HKCU", "SOFTWARE\\Vextorial\\Roriravidev\\");
            config->AddEngine("winreg", "Machine", "HKLM", "SOFTWARE\\Vextorial\\Roriravidev\\");
            config->AddEngine("fdbreg", "List", "", "");
            tree_ = std::make_unique<TutConfigRootNode>(config.get());
            ConfigTree = tree_.get();
            PfmMain->SetConfigService(std::move(config));
        };
        hooks.afterLoop = [this] {
            afterLoopRan_ = true;
            PfmMain->ConfigService()->SaveTransientValues();
            ConfigTree = nullptr;
        };
        hooks.windowExists = [this](const std::string& title) { return title == openWindow_; };
        hooks.messageLoop = [during] {
            during();
            if (PfmMain->isVisible()) PfmMain->close();
            return 0;
        };
        return RunProgramEntry(args, hooks);
    }

    static void Ticks(int count)
    {
        for (int i = 0; i < count; ++i) PfmMain->Timer1Timer();
    }

    bool BoxSaid(const std::string& text) const
    {
        for (const auto& box : boxes_)
            if (box.find(text) != std::string::npos) return true;
        return false;
    }

    static constexpr const char* kEnvironment[] = {"HOME", "TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                                                   "VX_MACHINE_DIR"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
    fs::path home_;
    std::vector<std::string> created_;
    std::vector<std::string> boxes_;
    std::unique_ptr<vxui::ScopedMessageBoxAnswer> answer_;
    std::unique_ptr<TutConfigRootNode> tree_;
    bool afterLoopRan_ = false;
    std::string openWindow_;
};

TEST_F(ProgramRun, StartUpCreatesTheSingletonsInOrderAndShutsDownCleanly)
{
    bool shown = false;
    EXPECT_EQ(Run({}, [&] { shown = PfmMain->isVisible() && dmList && dmUser && ConfigTree; }), 0);
    EXPECT_TRUE(shown);
    EXPECT_EQ(created_, (std::vector<std::string>{"TPdmProgram", "TPdmUser", "TPfmMain", "TPdmBackup",
                                                  "TPVxStatusDialog", "TPfmPythonReport", "configuration",
                                                  "TPdmSystem", "TPdmList"}));
    EXPECT_TRUE(afterLoopRan_);
    EXPECT_EQ(PfmMain, nullptr);
    EXPECT_EQ(dmList, nullptr);
    EXPECT_EQ(PfmPythonReport, nullptr);
    EXPECT_EQ(ConfigTree, nullptr);
    EXPECT_TRUE(BoxSaid("does not meet"));  // the offscreen screen is small; Ignore goes on
}

TEST_F(ProgramRun, RunningInstallerOrACancelledScreenWarningEndsBeforeAnyDataModule)
{
    struct Case {
        const char* window;
        const char* message;
    } cases[] = {
        {"Vextorial Roriravidev Installer (32 bit)", "Please don't run Roriravidev while the installer is being extracted!"},
        {"Vextorial Roriravidev - Installaware Wizard", "Please don't run Roriravidev while the installer is running!"},
    };
    for (const auto& c : cases) {
        openWindow_ = c.window;
        boxes_.clear();
        bool looped = false;
        EXPECT_EQ(Run({}, [&] { looped = true; }), 0);
        EXPECT_FALSE(looped);
        EXPECT_TRUE(created_.empty());
        EXPECT_TRUE(BoxSaid(c.message)) << c.window;
    }
    openWindow_.clear();
    answer_.reset();  // the scoped answers nest: the old one goes first
    answer_ = std::make_unique<vxui::ScopedMessageBoxAnswer>([](const vxui::MessageBoxRequest& box) {
        return box.buttons & vxui::mbIgnore ? int(vxui::mrCancel) : vxui::DefaultResultOf(box.buttons);
    });
    bool looped = false;
    Run({}, [&] { looped = true; });
    EXPECT_FALSE(looped);
    EXPECT_TRUE(created_.empty());
}

TEST_F(ProgramRun, ListNamedOnTheCommandLineOpensOnTheSecondTick)
{
    std::string list = MakeList("Weekly News.zcl");
    bool openAfterFirst = true, openAfterSecond = false;
    std::string caption;
    Run({list}, [&] {
        Ticks(1);
        openAfterFirst = dmList->IsListOpen();
        Ticks(1);
        openAfterSecond = dmList->IsListOpen();
        caption = PfmMain->windowTitle().toStdString();
        EXPECT_EQ(PfmMain->ListOpenMode(), 1);
        EXPECT_EQ(dmList->GetListPath(), list);
    });
    EXPECT_FALSE(openAfterFirst);
    EXPECT_TRUE(openAfterSecond);
    EXPECT_EQ(caption, "Vextorial Roriravidev - Weekly News.zcl");
    EXPECT_TRUE(BoxSaid("Are you sure you want to open a list in single user mode?"));
}

TEST_F(ProgramRun, ListThatAnotherProgramHoldsIsRefused)
{
    std::string list = MakeList("Held.zcl");
    // Another program attached to the list on the embedded engine.
    QProcess holder;
    holder.start("isql-fb", {"-user", "SYSDBA", QString::fromStdString(list)});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select count(*) from rdb$database;\n");
    ASSERT_TRUE(holder.waitForReadyRead(30000));

    bool open = true;
    Run({list}, [&] {
        Ticks(2);
        open = dmList->IsListOpen();
    });
    holder.closeWriteChannel();
    holder.waitForFinished();

    EXPECT_FALSE(open);
    EXPECT_TRUE(BoxSaid("Another program appears to have the list open."));
}

class ClosingIssue : public ICloseIssueService {
public:
    explicit ClosingIssue(bool closes) : closes_(closes) {}
    void SetSkipPrompts(bool value) override { skipPrompts = value; }
    void SetForceService(bool value) override { forceService = value; }
    void SetSpecialFix(bool value) override { specialFix = value; }
    bool RunCloseIssue() override
    {
        ran = dmList && dmList->IsListOpen();
        return true;
    }
    bool IssueClosed() const override { return closes_ && ran; }
    bool ServiceFailed() const override { return false; }
    void LoadIssueDates() override {}
    bool UndoCloseIssue(const std::string&, bool) override { return false; }
    bool skipPrompts = false, forceService = true, specialFix = true, ran = false;

private:
    bool closes_;
};

TEST_F(ProgramRun, VerbWritesItsAutomationLogAndEndsTheProgram)
{
    std::string list = MakeList("Daily.zcl");
    const std::string log = (home_ / "lists" / "Daily.log").string();
    const std::string marker = (home_ / "lists" / "Daily.ci-ok").string();

    // Without the close of issue in the build the verb fails, and says why.
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    int code = 0;
    bool visibleAfter = true;
    Run({"close-issue", list}, [&] {
        Ticks(2);
        code = PfmMain->AutomationCode();
        visibleAfter = PfmMain->isVisible();
    });
    EXPECT_EQ(code, acCloseIssue);
    EXPECT_FALSE(visibleAfter);  // a verb ends the program
    std::string text = VxReadText(log);
    EXPECT_NE(text.find(" Running close-issue on " + list), std::string::npos) << text;
    EXPECT_NE(text.find("close-issue: The close of issue is not part of this build"), std::string::npos) << text;
    EXPECT_NE(text.find(" Failed to close-issue on " + list), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(marker));

    // With it, a closed issue leaves the marker file for the calling tool.
    ClosingIssue closing(true);
    NeighbourServices().closeIssue = &closing;
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    Run({"close-issue", list}, [&] { Ticks(2); });
    EXPECT_TRUE(closing.ran);
    EXPECT_TRUE(closing.skipPrompts);
    EXPECT_FALSE(closing.forceService);
    EXPECT_FALSE(closing.specialFix);
    EXPECT_NE(VxReadText(marker).find(" Success for close-issue on " + list), std::string::npos);
}

TEST_F(ProgramRun, PausedHeartbeatDoesNothingAndAThrowingCommandResumesIt)
{
    std::string list = MakeList("Paused.zcl");
    Run({list}, [&] {
        PfmMain->PauseHeartbeat();
        Ticks(5);
        EXPECT_FALSE(dmList->IsListOpen());
        EXPECT_FALSE(PfmMain->FormCloseQuery());  // a paused program refuses to close
        EXPECT_TRUE(PfmMain->CloseRequested());
        PfmMain->ResumeHeartbeat();

        try {
            THeartbeatPause<TPfmMain> pause(*PfmMain);
            throw std::runtime_error("dialog failed");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
        Ticks(2);
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_TRUE(PfmMain->FormCloseQuery());
    });
}

TEST_F(ProgramRun, ExitAfterACrashLeavesTheOpenListAloneAndRestartWaitsFirst)
{
    std::string list = MakeList("Crash.zcl");
    std::vector<std::string> started;
    bool listOpenAfterExit = false, autoOpenLast = true, closed = false;
    Run({list}, [&] {
        SetConfigBool("User.AutoOpenLast", true);
        PfmMain->StartProcess = [&](const std::string& program, const std::string& argument) {
            started = {program, argument};
        };
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        PfmMain->ExitAndRestartAfterException();
        closed = !PfmMain->isVisible();
        listOpenAfterExit = dmList->IsListOpen();
        autoOpenLast = GetConfigBool("User.AutoOpenLast");
        dmList->CloseList();
    });
    EXPECT_TRUE(closed);
    EXPECT_TRUE(listOpenAfterExit);  // no on-close backup, no close of the list
    EXPECT_FALSE(autoOpenLast);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1], "delaystart");
}

TEST_F(ProgramRun, CrashReportStopsTheHeartbeatAndIsQuietWhenUnattended)
{
    vxcrash::Install((home_ / "tmp").string());
    Run({}, [&] {
        SetConfigBool("User.AutoOpenLast", true);
        std::ofstream(GetProgramTempDir() + "/open.zsl") << "status\n";
        auto report = vxcrash::ReportException("access violation", vxcrash::CurrentStack());
        EXPECT_FALSE(PfmMain->Timer1()->isActive());
        EXPECT_FALSE(GetConfigBool("User.AutoOpenLast"));
        EXPECT_TRUE(report.actions.showDialog);
        EXPECT_NE(VxReadText(report.logFile).find("open.zsl"), std::string::npos);

        TPVxUserData().SetRunMode(TPVxUserData::rmUnattended);
        report = vxcrash::ReportException("access violation", "");
        EXPECT_FALSE(report.actions.showDialog || report.actions.sendByMail || report.actions.sendByWeb);
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    });
}

TEST_F(ProgramRun, IgnoreAfterACrashReportKeepsTheLogAndTheHeartbeatGoing)
{
    vxcrash::Install((home_ / "tmp").string());
    Run({}, [&] {
        const std::string log = GetProgramTempDir() + "/roriravidev.log";
        vxcrash::ReportException("Division by zero", "");  // shuts the log down, stops the heartbeat
        PfmMain->Logger()->Info("lost while the log is shut");
        PfmMain->RecoverFromException();  // the box's Ignore
        EXPECT_TRUE(PfmMain->Timer1()->isActive());
        PfmMain->Logger()->Info("written after Ignore");
        EXPECT_NE(VxReadText(log).find("written after Ignore"), std::string::npos) << VxReadText(log);
    });
}

TEST_F(ProgramRun, RestoreVerbRestoresIntoTheDataFolderAndOpensTheList)
{
    const std::string backup = (home_ / "lists" / "Gazette.zcb").string();
    fs::copy_file(std::string(VX_PROGRAM_DIR) + "/listmeta.zcb", backup);
    std::string opened;
    Run({"restore", backup}, [&] {
        Ticks(2);
        if (dmList->IsListOpen()) opened = dmList->GetListPath();
    });
    EXPECT_EQ(fs::path(opened).filename(), "Gazette.zcl");
    EXPECT_EQ(fs::path(opened).parent_path().filename(), "My Roriravidev");  // the data folder
    EXPECT_TRUE(fs::exists(opened));

    // Outside the support run modes a backup is never restored by accident.
    boxes_.clear();
    Run({"do-not-restore", backup}, [&] { Ticks(2); });
    EXPECT_TRUE(BoxSaid("you must specifically request to restore a List Backup"));
}

TEST_F(ProgramRun, DailyBackupIsOfferedOnceADayAndTheCloseOffersItsOwn)
{
    std::string list = MakeList("News.zcl");
    const std::string backups = (home_ / "backups").string();
    fs::create_directories(backups);
    std::vector<TPfmMain::TFileDialogRequest> asked;
    bool secondOpen = false;
    Run({list}, [&] {
        SetConfigBool("User.Backup.Daily.Enabled", true);
        SetConfigBool("User.Backup.OnClose.Enabled", true);
        SetConfigString("User.Backup.Daily.Location", backups);
        PfmMain->ChooseFile = [&](const TPfmMain::TFileDialogRequest& request) {
            asked.push_back(request);
            return asked.size() == 1 ? request.folder + "/" + request.fileName : std::string();  // the close: declined
        };
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        EXPECT_EQ(GetConfigString("List.Backup.LastDaily"), DateToStrUS(WorkingToday()));
        EXPECT_FALSE(PfmMain->OpenList(list, false, PfmMain, false, true, false));  // already open: nothing
        PfmMain->CloseList(true);
        secondOpen = PfmMain->OpenList(list, false, PfmMain, false, true, false);  // no second daily offer
    });
    EXPECT_TRUE(secondOpen);
    ASSERT_EQ(asked.size(), 3u);  // daily, on close, and the on-close of the program's own close
    EXPECT_EQ(asked[0].title, "Daily Backup for News.zcl");
    EXPECT_EQ(asked[0].fileName.rfind("News - Daily - ", 0), 0u);
    EXPECT_EQ(asked[0].folder, backups);
    EXPECT_EQ(asked[1].title, "On Close Backup for News.zcl");
    EXPECT_EQ(asked[1].fileName.rfind("News.zcb - On Close - ", 0), 0u);
    int made = 0;
    for (const auto& entry : fs::directory_iterator(backups)) made += entry.path().extension() == ".zcb";
    EXPECT_EQ(made, 1);
}

std::vector<std::string> MenuTitles(QMainWindow* window)
{
    std::vector<std::string> titles;
    for (QAction* menu : window->menuBar()->actions()) titles.push_back(menu->text().toStdString());
    return titles;
}

std::vector<std::string> ActionNames(QMenu* menu)
{
    std::vector<std::string> names;
    for (QAction* action : menu->actions())
        names.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    return names;
}

QMenu* MenuNamed(QMainWindow* window, const std::string& title)
{
    for (QAction* item : window->menuBar()->actions())
        if (item->text().toStdString() == title) return item->menu();
    return nullptr;
}

void PressKeys(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(target, &press);
}

TEST_F(ProgramRun, MenusKeysAndTheNoListPanelOfTheMainWindow)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        EXPECT_EQ(MenuTitles(PfmMain),
                  (std::vector<std::string>{"&File", "&Task", "&PostalOne!", "&Test", "&Tools", "&View", "&Help"}));
        EXPECT_EQ(ActionNames(MenuNamed(PfmMain, "&Help")),
                  (std::vector<std::string>{"actContactVextorial", "actSendLogFiles", "actKnowledgeBase",
                                            "actSupportedPrinterList", "actHelpViewReleaseNotes", "-",
                                            "actRemoteSupport", "-", "actHelpAbout"}));
        EXPECT_EQ(ActionNames(MenuNamed(PfmMain, "&View")),
                  (std::vector<std::string>{"actAutoSearch", "actFullListPath", "-", "actViewBanded", "actViewReset"}));
        for (const char* renamed : {"actViewBanded", "actViewReset", "actReportDefaults", "actEditConfig",
                                    "actClaimForWebUpdates", "actLogWarn", "actLogCrit"})
            EXPECT_NE(PfmMain->Action(renamed), nullptr) << renamed;

        // Ctrl+PgUp and Ctrl+PgDn walk the tabs round, seen before the
        // focused control; with Shift they do nothing.
        auto* tabs = PfmMain->findChild<QTabWidget*>("pc");
        auto* query = new QLineEdit(tabs->widget(0));
        query->setObjectName("teQuery");
        auto* other = new QLineEdit(tabs->widget(5));
        query->show();
        other->show();
        tabs->setCurrentIndex(5);
        other->setFocus();
        PressKeys(other, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(PfmMain->focusWidget(), query);
        PressKeys(query, Qt::Key_PageUp, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 5);
        PressKeys(other, Qt::Key_PageDown, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(tabs->currentIndex(), 5);
        tabs->setTabVisible(0, false);
        PressKeys(other, Qt::Key_PageDown, Qt::ControlModifier);
        EXPECT_EQ(tabs->currentIndex(), 1);  // past the hidden first tab
        tabs->setTabVisible(0, true);

        // Ctrl and Alt held (without Shift) restore into the temporary folder.
        EXPECT_FALSE(PfmMain->FormKeyDown(Qt::Key_Alt, Qt::ControlModifier | Qt::AltModifier));
        EXPECT_TRUE(PfmMain->RestoreFromTempDir());
        PfmMain->FormKeyDown(Qt::Key_Shift, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        EXPECT_FALSE(PfmMain->RestoreFromTempDir());
        PfmMain->FormKeyUp(Qt::ControlModifier | Qt::AltModifier);
        EXPECT_TRUE(PfmMain->RestoreFromTempDir());
        PfmMain->FormKeyUp(Qt::ControlModifier);
        EXPECT_FALSE(PfmMain->RestoreFromTempDir());

        // A command of a subsystem this build lacks says so.
        boxes_.clear();
        PfmMain->Action("actExportAsCSV")->trigger();
        EXPECT_TRUE(BoxSaid("Export List to CSV File is not available: The subscriber finder is not part of this build"));
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);

        // The no-list panel stays in the middle of the window.
        auto* panel = PfmMain->findChild<QFrame*>("Panel1");
        panel->resize(400, 200);
        PfmMain->resize(800, 600);
        QCoreApplication::processEvents();
        const int frameWidth = PfmMain->frameGeometry().width() - PfmMain->width();
        const int frameHeight = PfmMain->frameGeometry().height() - PfmMain->height();
        EXPECT_EQ(panel->pos(), QPoint(192 + frameWidth / 2, 174 + frameHeight / 2));
    });
}

TEST_F(ProgramRun, BackupListProposesTheListNameInTheLastFolderAndAThrowResumesTheHeartbeat)
{
    std::string list = MakeList("Gazette.zcl");
    const fs::path last = home_ / "last";
    const fs::path chosen = home_ / "chosen";
    fs::create_directories(last);
    fs::create_directories(chosen);
    TPfmMain::TFileDialogRequest asked;
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        SetConfigString("User.Locations.LastRestoreDir", last.string());
        PfmMain->ChooseFile = [&](const TPfmMain::TFileDialogRequest& request) {
            asked = request;
            return (chosen / "Copy.zcb").string();
        };
        PfmMain->Action("actBackupList")->trigger();
        EXPECT_EQ(GetConfigString("User.Locations.LastRestoreDir"), chosen.string());
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);

        // A dialog that fails leaves the heartbeat running.
        PfmMain->ChooseFile = [](const TPfmMain::TFileDialogRequest&) -> std::string {
            throw std::runtime_error("dialog failed");
        };
        EXPECT_THROW(PfmMain->actBackupListExecute(), std::runtime_error);
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
    });
    EXPECT_EQ(asked.title, "Backup List Gazette.zcl as");
    EXPECT_EQ(asked.folder, last.string());
    EXPECT_EQ(asked.fileName, "Gazette.zcb");
    EXPECT_TRUE(asked.save);
    EXPECT_GT(fs::file_size(chosen / "Copy.zcb"), 0u);
}

TEST_F(ProgramRun, RollBackRefusesANeverClosedListAndNamesTheBackupTime)
{
    EXPECT_EQ(TPfmMain::RollbackStamp(EncodeDateTime(2025, 3, 3, 14, 5, 9, 0)), "03/03/2025  at  14:05:09");
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        SetConfigString("List.LastCloseIssueDate", "");
        PfmMain->Action("actRollback")->trigger();
        EXPECT_TRUE(BoxSaid("Close issue has never been run on this list."));
        SetConfigString("List.LastCloseIssueDate", "03/01/2025");
        PfmMain->Action("actRollback")->trigger();
        EXPECT_TRUE(BoxSaid("There are no close issue autobackups for this list."));
        EXPECT_TRUE(dmList->IsListOpen());

        // Two close-issue backups: the roll-back uses the newer, marks it
        // used, and the next one offers the older.
        ASSERT_EQ(dmList->BackupList(lbkCloseIssue, "", true), bsBackupOK);
        const std::string older = dmList->GetLastBackupFile();
        ASSERT_EQ(dmList->BackupList(lbkCloseIssue, "", true), bsBackupOK);
        const std::string newer = dmList->GetLastBackupFile();
        ASSERT_EQ(dmList->FindLatestBackup(lbkCloseIssue), newer);
        boxes_.clear();
        PfmMain->Action("actRollback")->trigger();
        EXPECT_TRUE(BoxSaid("The most recent close issue date for this list is 03/01/2025."));
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_FALSE(fs::exists(newer));
        EXPECT_TRUE(fs::exists(fs::path(newer).replace_extension(".zcr")));
        EXPECT_EQ(dmList->FindLatestBackup(lbkCloseIssue), older);
    });
}

// The roll-back takes the last close's mailings with the rest of the list:
// while one records groups open at USPS it is refused in words and nothing
// changes; once the mailing is cancelled (its groups withdrawn), it runs.
TEST_F(ProgramRun, RollBackRefusesWhileTheLastClosesMailingIsOpenAtUsps)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        SetConfigString("List.LastCloseIssueDate", "07/08/2026");
        ASSERT_EQ(dmList->BackupList(lbkCloseIssue, "", true), bsBackupOK);
        const std::string backup = dmList->GetLastBackupFile();
        const auto mailing = [](const std::string& sql) {
            TVxFBTransaction tr(dmList->dbcList);
            TVxFBQuery q(dmList->dbcList, tr);
            q.SetSQL(sql);
            q.ExecQuery();
            q.Close();
            tr.Commit();
        };
        mailing("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, ALPHA_REPORT_ID, REPORT_DATA) "
                "values (gen_id(GEN_TBL_POSTAL_REP_ARCHIVE_ID, 1), '2026-07-08', 'ZX', "
                "'MAILXML           JOB0000001              MG0001')");
        boxes_.clear();
        PfmMain->Action("actRollback")->trigger();
        EXPECT_TRUE(BoxSaid("Mailing ZX of 07/08/2026 records mailing groups open at USPS (MG0001); the list was not "
                            "rolled back: nothing was changed. Cancel the mailing first"))
            << ::testing::PrintToString(boxes_);
        EXPECT_FALSE(BoxSaid("The most recent close issue date"));
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_TRUE(fs::exists(backup));
        EXPECT_EQ(sessiontest::Column(dmList->GetListPath(), "select count(*) from TBL_POSTAL_REP_ARCHIVE").at(0), "1");

        mailing("update TBL_POSTAL_REP_ARCHIVE set REPORT_DATA = 'MAILXML ' where ALPHA_REPORT_ID = 'ZX'");
        boxes_.clear();
        PfmMain->Action("actRollback")->trigger();
        EXPECT_TRUE(BoxSaid("The most recent close issue date for this list is 07/08/2026."));
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_TRUE(fs::exists(fs::path(backup).replace_extension(".zcr")));
        EXPECT_EQ(sessiontest::Column(dmList->GetListPath(), "select count(*) from TBL_POSTAL_REP_ARCHIVE").at(0), "0");
    });
}

TEST(MainWindow, SupportedPrinterListKeepsTheModelLinesItSupports)
{
    // As the print library lists its classes and drivers.
    const std::vector<std::string> lines = TPfmMain::SupportedPrinterLines({
        "\tCSV",
        "GDI:",
        "\tgdi",
        "Bar Code:",
        "\t* Zebra 105SL ",
        "\t*Datamax imb font",
        "\t*Printer IMB FONT",
        "\t*Okidata 7202e",
        "\tThermal Label Printer 203 dpi",
        "",
        "\t*",
        "Dot Matrix:",
        "\t24-Pin Dot Matrix Printer",
        "Text Output:",
        "\tPlain Text Report Output",
        "\t*LQ-590",
    });
    EXPECT_EQ(lines.at(0).rfind("Vextorial Roriravidev supports printing bar-coded mailing labels", 0), 0u);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string> {"", "Zebra 105SL", "Thermal Label Printer 203 dpi",
                                         "",  // a bare tab and "*" is a line of its own
                                         "24-Pin Dot Matrix Printer", "LQ-590"}));
}

TEST(MainWindow, DatabaseErrorsOfTheOpeningAndMultiUserNames)
{
    struct Case {
        std::string message;
        std::int64_t code;
        const char* line;
    } cases[] = {
        {"could not find file", 335544344, "That list does not appear to exist anymore."},
        {"lock", 335544344, "Another program appears to have the list open."},
        {"lock", 335544791, "Another program appears to have the list open."},
        {"io", 335544734, "IO Error opening the list."},
        {"ro", 335544444, "The list is read-only and can't be opened."},
        {"ro", 335544651, "The list is read-only and can't be opened."},
        {"ro", 335544765, "The list is read-only and can't be opened."},
        {"bad", 335544323, "That is not an Vextorial Roriravidev list."},
        // A list that opened and then failed (a key violation, a lost
        // connection) is still a list.
        {"violation of PRIMARY or UNIQUE KEY constraint", 335544665,
         "The list could not be opened because of a database error."},
        {"unavailable database", 335544375, "The list could not be opened because of a database error."},
        // A text, empty or truncated file fails while its header is read.
        {"I/O error during \"read\" operation for file \"/l/a.zcl\"\nFile size is less than expected", 335544344,
         "That is not an Vextorial Roriravidev list."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TPfmMain::OpenFailureLine(EVxFBError(c.message, -902, c.code, "08001")), c.line) << c.code;

    EXPECT_TRUE(TPfmMain::IsMultiUserName("server:C:\\lists\\list.zcl"));
    EXPECT_TRUE(TPfmMain::IsMultiUserName("db.example:/srv/lists/a.zcl"));
    EXPECT_FALSE(TPfmMain::IsMultiUserName("C:\\lists\\list.zcl"));
    EXPECT_FALSE(TPfmMain::IsMultiUserName("\\\\server\\share\\list.zcl"));
    EXPECT_FALSE(TPfmMain::IsMultiUserName("/home/me/My Roriravidev/list.zcl"));
    EXPECT_TRUE(TPfmMain::IsMultiUserName("db/3051:/srv/lists/a.zcl"));
    // Colons inside a local path or a file name with blanks name no server.
    EXPECT_FALSE(TPfmMain::IsMultiUserName("/lists/Issue 3: March.zcl"));
    EXPECT_FALSE(TPfmMain::IsMultiUserName("Issue 3: March.zcl"));
    EXPECT_FALSE(TPfmMain::IsMultiUserName("lists/a: b.zcl"));
}

TEST(ProgramEntry, ScreenBelow1024By720IsWarnedAbout)
{
    EXPECT_EQ(ScreenWarning(1024, 720), "");
    EXPECT_EQ(ScreenWarning(1920, 1080), "");
    EXPECT_NE(ScreenWarning(1023, 768).find("resolution of 1023 x 768 does not meet"), std::string::npos);
    EXPECT_NE(ScreenWarning(1280, 719).find("1280 x 719"), std::string::npos);
    EXPECT_EQ(ScreenWarning(800, 600).rfind("****WARNING****\r\n\nYour current screen resolution of 800 x 600", 0), 0u);
}

}  // namespace

// ---------------------------------------------------------------- pruning, compaction, audit

namespace {

// A statement on the open list, committed at once.
void ExecOnList(const std::string& sql)
{
    TVxFBQuery query(dmList->dbcList, dmList->ibtList);
    query.SetSQL(sql);
    query.ExecQuery();
    query.Close();
    dmList->ibtList.Commit();
}

int CountOnList(const std::string& sql)
{
    TVxFBQuery query(dmList->dbcList, dmList->ibtList);
    query.SetSQL(sql);
    query.ExecQuery();
    const int count = query.Fields(0).AsInteger();
    query.Close();
    dmList->ibtList.Commit();
    return count;
}

bool HasLine(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

// Holds a row of the list locked from a second attachment until released.
class RowLock {
public:
    RowLock(const std::string& list, const std::string& update) : transaction_(database_)
    {
        database_.DatabaseName = list;
        database_.Connect();
        TVxFBQuery query(database_, transaction_);
        query.SetSQL(update);
        query.ExecQuery();
        query.Close();
    }
    void Release()
    {
        if (transaction_.InTransaction()) transaction_.Rollback();
    }
    ~RowLock() { Release(); }

private:
    TVxFBDatabase database_;
    TVxFBTransaction transaction_;
};

// Presses Done on any progress dialog left waiting for the user.
class DoneWatcher {
public:
    DoneWatcher()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<TPVxStatusDialog*>(widget);
                if (!dialog || !dialog->isVisible()) continue;
                auto* button = dialog->findChild<QPushButton*>("btnCancel");
                if (button && button->text() == "&Done") {
                    waited = true;
                    dialog->actCancelExecute();
                }
            }
        });
        timer_.start(20);
    }
    bool waited = false;

private:
    QTimer timer_;
};

}  // namespace

TEST(RecordPruning, CutoffsAndTheLastRunCaption)
{
    struct Case {
        int months;
        TDateTime now, cutoff;
    } cases[] = {
        {24, EncodeDate(2025, 3, 31), EncodeDate(2023, 3, 31)},
        {12, EncodeDate(2024, 2, 29), EncodeDate(2023, 2, 28)},
        {1, EncodeDateTime(2025, 3, 31, 10, 0, 0, 0), EncodeDateTime(2025, 2, 28, 10, 0, 0, 0)},
        {0, EncodeDate(2025, 3, 31), 0},
        {-3, EncodeDate(2025, 3, 31), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TPdgPruneRecords::PruneCutoff(c.months, c.now), c.cutoff) << c.months;
    const std::string designed = "Record Pruning was last done on";
    EXPECT_EQ(TPdgPruneRecords::LastPrunedCaption(designed, ""), "Records have never been pruned");
    EXPECT_EQ(TPdgPruneRecords::LastPrunedCaption(designed, "2025-03-31T14:05:09.120"),
              "Record Pruning was last done on 03/31/2025 at 14:05:09.120");
}

TEST_F(ProgramRun, PruningPlansEachRuleAndPrunesInOneCommittedRun)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        SetConfigInt("List.Prune.Memos", 24);
        SetWorkingDate(true, EncodeDate(2025, 3, 31));
        {
            TPdgPruneRecords dialog(PfmMain);
            dialog.Prepare();
            const std::string plan = dialog.Memo1->toPlainText().toStdString();
            EXPECT_NE(plan.find("Memos older than 03/31/2023 will be pruned."), std::string::npos) << plan;
            EXPECT_NE(plan.find("Change Log of Deleted Subscribers will be cleaned up."), std::string::npos);
            EXPECT_EQ(dialog.GroupBox1->title().toStdString(), "Records have never been pruned");
        }
        SetWorkingDate(false, 0);

        // Memos kept for ever this time; old income goes, new income stays.
        SetConfigInt("List.Prune.Memos", 0);
        ExecOnList("insert into TBL_MEMO (MEMO_DATE, LINE1) values ('1990-01-01', 'old')");
        ExecOnList("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE, NOTES) values ('1990-01-01', 'old')");
        ExecOnList("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE, NOTES) values (current_date, 'new')");
        std::vector<std::string> lines;
        PfmMain->AfterPruneRule = [&](int, TPVxStatusDialog& dialog) { lines = dialog.GetLines(); };
        EXPECT_TRUE(PfmMain->PruneRecords(true));
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'old'"), 1);
        EXPECT_EQ(CountOnList("select count(*) from TBL_INCOME_TRANSACTION where NOTES = 'old'"), 0);
        EXPECT_EQ(CountOnList("select count(*) from TBL_INCOME_TRANSACTION where NOTES = 'new'"), 1);
        EXPECT_TRUE(HasLine(lines, "Skipped Memos"));
        EXPECT_TRUE(HasLine(lines, "Pruned Income Transactions"));
        const std::string last = GetConfigString("List.Prune.Last");
        EXPECT_EQ(last.size(), 23u) << last;  // yyyy-mm-ddThh:nn:ss.zzz

        // A clean-up-only rule runs only its clean-up, with the cutoff 1.0
        // (31 December 1899).
        ExecOnList("insert into TBL_MEMO (MEMO_DATE, LINE1) values ('1899-12-31', 'first')");
        TPdgPruneRecords dialog(PfmMain);
        dialog.Automatic = true;
        dialog.LoadRules = [] {
            return std::vector<TPruneRule>{
                {std::nullopt, "Memos", "DELETE FROM TBL_MEMO", "DELETE FROM TBL_MEMO WHERE MEMO_DATE <= :Prune"}};
        };
        EXPECT_TRUE(dialog.Execute());
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'first'"), 0);
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'old'"), 1);
        PfmMain->AfterPruneRule = {};
    });
}

TEST_F(ProgramRun, PruningCancelledOrFailedKeepsEveryRowAndTheLastRun)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        SetConfigString("List.Prune.Last", "");
        ExecOnList("insert into TBL_INCOME_TRANSACTION (TRANSACTION_DATE, NOTES) values ('1990-01-01', 'old')");
        ExecOnList("insert into TBL_PAYMENT (TRANSACTION_DATE, DESCRIPTION) values ('1990-01-01', 'old')");
        ExecOnList("insert into TBL_MEMO (MEMO_DATE, LINE1) values ('1990-01-01', 'old')");

        // Cancelled right after the income rule: the income comes back,
        // the payments were never reached.
        std::vector<std::string> lines;
        PfmMain->AfterPruneRule = [&](int, TPVxStatusDialog& dialog) {
            lines = dialog.GetLines();
            if (HasLine(lines, "Pruned Income Transactions")) dialog.SetIsCancelled(true);
        };
        EXPECT_FALSE(PfmMain->PruneRecords(true));
        EXPECT_EQ(CountOnList("select count(*) from TBL_INCOME_TRANSACTION where NOTES = 'old'"), 1);
        EXPECT_EQ(CountOnList("select count(*) from TBL_PAYMENT where DESCRIPTION = 'old'"), 1);
        EXPECT_FALSE(HasLine(lines, "Pruned Payments"));
        EXPECT_EQ(GetConfigString("List.Prune.Last"), "");
        PfmMain->AfterPruneRule = {};

        // A memo another user holds makes the memo rule fail: all rolled
        // back, the error said with the statement.
        RowLock held(dmList->dbcList.DatabaseName, "update TBL_MEMO set LINE1 = 'held' where LINE1 = 'old'");
        EXPECT_FALSE(PfmMain->PruneRecords(true));
        EXPECT_TRUE(BoxSaid("An error occurred while pruning records. Please call Vextorial at"));
        EXPECT_TRUE(BoxSaid("DELETE FROM TBL_MEMO WHERE MEMO_DATE < :Prune"));
        EXPECT_EQ(CountOnList("select count(*) from TBL_INCOME_TRANSACTION where NOTES = 'old'"), 1);
        EXPECT_EQ(GetConfigString("List.Prune.Last"), "");
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
    });
}

TEST_F(ProgramRun, CompactListPrunesRebuildsAndReopensAndAFailedPruningKeepsTheListOpen)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        const std::string path = dmList->dbcList.DatabaseName;
        ExecOnList("insert into TBL_MEMO (MEMO_DATE, LINE1) values ('1990-01-01', 'old')");

        // No closes nothing.
        {
            vxui::ScopedMessageBoxAnswer no([](const vxui::MessageBoxRequest& box) {
                EXPECT_EQ(box.defaultResult, int(vxui::mrNo));
                return int(vxui::mrNo);
            });
            PfmMain->Action("actCompactList")->trigger();
        }
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'old'"), 1);

        // A pruning that fails stops before the close; the dialog waits.
        {
            DoneWatcher watcher;
            RowLock held(path, "update TBL_MEMO set LINE1 = 'held' where LINE1 = 'old'");
            PfmMain->Action("actCompactList")->trigger();
            EXPECT_TRUE(watcher.waited);
        }
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'old'"), 1);

        // Otherwise the list is pruned, rebuilt and open again.
        PfmMain->Action("actCompactList")->trigger();
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_EQ(dmList->dbcList.DatabaseName, path);
        EXPECT_EQ(CountOnList("select count(*) from TBL_MEMO where LINE1 = 'old'"), 0);
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
    });
}

TEST(ListAudit, FailureMessageCarriesTheHintItsCauseCallsFor)
{
    App();
    struct Case {
        const char* message;
        const char* hint;
    } cases[] = {
        {"lock conflict on no wait transaction", "a conflict with changes made by another user."},
        {"the file is in use", "trying to open the list in single user mode."},
        {"lock conflict: the file is in use", "a conflict with changes made by another user."},
        {"table missing", nullptr},
    };
    for (const Case& c : cases) {
        TPVxStatusDialog dialog;
        try {
            ReportAuditFailure(dialog, c.message);
            ADD_FAILURE() << "no exception";
        } catch (const EVxException& e) {
            std::string text = e.what();
            std::string expected = std::string("List audit failed.\r\n\r\n") + c.message + "\r\n";
            if (c.hint) expected += std::string("\r\nThis error could be the result of ") + c.hint + "\r\n";
            EXPECT_EQ(text, expected);
        }
        EXPECT_TRUE(HasLine(dialog.GetLines(), "List audit failed."));
    }
}

TEST_F(ProgramRun, ListAuditClosesAuditsAndReopensTheList)
{
    std::string list = MakeList("Gazette.zcl");
    const std::string log = (home_ / "audit.zsl").string();
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        // Switched off: passes without touching the list.
        EXPECT_TRUE(AuditListWithRetries(log));
        EXPECT_FALSE(fs::exists(log));

        SetConfigBool("List.Audit.Run", true);
        EXPECT_TRUE(AuditListWithRetries(log));
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_NE(VxReadText(log).find("List audit passed."), std::string::npos);

        // A payment without its subscriber fails every run; the list is
        // open again afterwards.
        ExecOnList("insert into TBL_PAYMENT (ADDRESS_ID, DESCRIPTION) values (999999, 'lost')");
        try {
            AuditListWithRetries(log);
            ADD_FAILURE() << "no exception";
        } catch (const EVxException& e) {
            // The message gives the findings, not empty lines.
            EXPECT_EQ(std::string(e.what()).rfind("List audit failed.\r\n\r\n", 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find("belong to no subscriber"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(dmList->IsListOpen());
        EXPECT_NE(VxReadText(log).find("belong to no subscriber"), std::string::npos);

        // The opening road (no log of its own outside the support run modes)
        // reports the failure with its findings and leaves the list closed.
        PfmMain->actCloseExecute();
        boxes_.clear();
        EXPECT_FALSE(PfmMain->OpenList(list, false, PfmMain, false, false, false));
        EXPECT_TRUE(BoxSaid("List audit failed."));
        EXPECT_TRUE(BoxSaid("belong to no subscriber"));

        // No list: false, without a dialog.
        PfmMain->CloseList(false);
        EXPECT_FALSE(AuditListWithRetries(log));
    });
}

TEST_F(ProgramRun, PruneRecordsFromTheTaskMenuShowsThePlanAndPrunesOnPrune)
{
    std::string list = MakeList("Gazette.zcl");
    Run({list}, [&] {
        Ticks(2);
        ASSERT_TRUE(dmList->IsListOpen());
        ExecOnList("insert into TBL_LCI_ADDRESS (CLOSE_ISSUE_DATE) values ('1990-01-01')");
        std::string caption, plan;
        QTimer press;
        QObject::connect(&press, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = dynamic_cast<TPdgPruneRecords*>(widget);
                if (!dialog || !dialog->isVisible() || !caption.empty()) continue;
                caption = dialog->GroupBox1->title().toStdString();
                plan = dialog->Memo1->toPlainText().toStdString();
                dialog->btnYes->click();
            }
        });
        press.start(20);
        PfmMain->Action("actTaskPruneRecords")->trigger();
        EXPECT_EQ(caption, "Records have never been pruned");
        EXPECT_NE(plan.find("Close Issue Address History older than "), std::string::npos) << plan;
        EXPECT_EQ(CountOnList("select count(*) from TBL_LCI_ADDRESS"), 0);
        EXPECT_FALSE(GetConfigString("List.Prune.Last").empty());
        EXPECT_EQ(PfmMain->HeartbeatTag(), 0);
    });
}

namespace {

TEST(SupportCommands, RunModeSwitches)
{
    struct TCase {
        const char* command;
        int from, to;
    } cases[] = {
        {"actVextorialMode", TPVxUserData::rmDebug, TPVxUserData::rmOff},
        {"actVextorialMode", TPVxUserData::rmOff, TPVxUserData::rmOn},
        {"actVextorialMode", TPVxUserData::rmUnattended, TPVxUserData::rmOn},
        {"actBurnTestMode", TPVxUserData::rmDebug, TPVxUserData::rmBurnTest},
        {"actBurnTestMode", TPVxUserData::rmBurnTest, TPVxUserData::rmOn},
        {"actDebugMode", TPVxUserData::rmTest, TPVxUserData::rmOn},
        {"actDebugMode", TPVxUserData::rmOff, TPVxUserData::rmDebug},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPfmMain::SwitchedRunMode(c.command, c.from), c.to) << c.command << " from " << c.from;
}

TEST(SupportCommands, GetCdsLines)
{
    using Lines = std::vector<std::string>;
    EXPECT_EQ(TPfmMain::CdsLines({}, false, 0, 5), (Lines {"All CDS subscriptions for Site:5", "   None"}));
    EXPECT_EQ(TPfmMain::CdsLines({"54321 Renew now"}, true, 12, 5),
              (Lines {"CDS subscriptions for List ID:12", "        54321 Renew now"}));
}

}  // namespace

TEST_F(ProgramRun, SupportCommandsOfTheToolsAndTestMenus)
{
    Run({}, [&] {
        Ticks(2);
        ASSERT_FALSE(dmList->IsListOpen());
        // Get CDS without a list: the site's heading and "   None" on the
        // clipboard, the closing note only in the box.
        SetConfigInt("User.SiteID", 5);
        PfmMain->Action("actTestGetCDS")->trigger();
        EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "All CDS subscriptions for Site:5\r\n   None\r\n");
        EXPECT_TRUE(BoxSaid("The preceding information has been copied to the Windows clipboard"));

        // The Properties Editor without a list lists no List keys.
        TPdgPropertyEditor editor(PfmMain);
        PfmMain->PreparePropertyEditor(editor);
        editor.FillGrid();
        ASSERT_GT(editor.KeyRowCount(), 0);
        EXPECT_EQ(editor.RowOf("List.ID"), 0);
        EXPECT_GT(editor.RowOf("User.SiteID"), 0);

        // The run-mode switches store the mode and check the menu items.
        SetConfigBool("User.Vextorial Mode Allowed", true);
        TPVxUserData().SetRunMode(TPVxUserData::rmDebug);
        PfmMain->RefreshMenus();
        PfmMain->Action("actVextorialMode")->trigger();
        EXPECT_EQ(TPVxUserData().GetRunMode(), TPVxUserData::rmOff);
        EXPECT_FALSE(PfmMain->Action("actVextorialMode")->isChecked());
        PfmMain->Action("actDebugMode")->trigger();
        EXPECT_EQ(TPVxUserData().GetRunMode(), TPVxUserData::rmDebug);
        EXPECT_TRUE(PfmMain->Action("actDebugMode")->isChecked());
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);

        // Force a Specific Date: OK forces and checks, a cancel clears and logs.
        PfmMain->PickDate = [](TDateTime& date) {
            date = EncodeDate(2025, 5, 17);
            return true;
        };
        PfmMain->Action("actForceDate")->trigger();
        EXPECT_TRUE(IsWorkingDateSet());
        EXPECT_EQ(DateToStrUS(WorkingToday()), "05/17/2025");
        EXPECT_TRUE(PfmMain->Action("actForceDate")->isChecked());
        PfmMain->PickDate = [](TDateTime&) { return false; };
        PfmMain->Action("actForceDate")->trigger();
        PfmMain->Action("actForceDate")->trigger();
        EXPECT_FALSE(IsWorkingDateSet());
        EXPECT_FALSE(PfmMain->Action("actForceDate")->isChecked());
        const std::string log = VxReadText(PfmMain->Logger()->GetLogFilePath());
        EXPECT_NE(log.find("chose to force the date 05/17/2025"), std::string::npos);
        size_t clears = 0;
        for (size_t at = log.find("chose to clear the forced date"); at != std::string::npos;
             at = log.find("chose to clear the forced date", at + 1))
            ++clears;
        EXPECT_EQ(clears, 2u);
    });
}
