// The main window: creation, the start-up method, the first showing and
// activation, the heartbeat, the refresh of its menus, caption and warning
// panel, the log level, the close and the recovery operations. The list
// opening road is in TPfmMainLists.cpp, the command line in
// TPfmMainAutomation.cpp.
#include "shell/window/TPfmMain.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/forms/VxMruUnit.h"
#include "foundation/forms/VxSounds.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/system/VxVersion.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/crash/CrashReport.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Processes.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"
#include "session/python/TPfmPythonReport.h"
#include "session/seams/TPdmStatusBar.h"
#include "session/seams/TVxStatusDialogProgress.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/TPdgSplash.h"
#include "shell/start/VxCommandLine.h"
#include "shell/window/VxSystemFacts.h"

#include <QApplication>
#include <QSessionManager>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <filesystem>
#include <iostream>
#include <fnmatch.h>
#include <unistd.h>

// The destructor resets this pointer, together with the window seams and the commit point
// observer, when it still points to the window being destroyed. A window that is not the
// registered one leaves all three alone.
TPfmMain* PfmMain = nullptr;

namespace {

const char* const kTitle = "Vextorial Roriravidev";

// The commands of the window: name, caption, menu. The menus list them in
// this order; the list-dependent ones are switched by SetListOpenState.
struct ActionEntry {
    // Becomes the key in actions_ and the object name of the QAction. A name of "-" creates no
    // action and makes BuildMenus add a separator.
    const char* name;
    const char* caption;
    // The title without an ampersand, since BuildMenus puts one in front. A menu is created at the
    // first entry that names it, so the order of first mention in kActions is the order on the
    // menu bar.
    const char* menu;
    bool checkable;
};

// A name may be listed under two menus, as actSmartSampling is under Task and Tools. The first
// entry gives the caption and the checkable flag. The later one reuses the same action, so its
// empty caption has no effect and both menu items switch together.
constexpr ActionEntry kActions[] = {
    {"actNewList", "&New List...", "File", false},
    {"actOpenList", "&Open List...", "File", false},
    {"actClose", "&Close List", "File", false},
    {"actListConnect", "Connect to List...", "File", false},
    {"-", "", "File", false},
    {"actBackupList", "&Backup List...", "File", false},
    {"actCompactList", "Co&mpact List...", "File", false},
    {"actRestoreList", "&Restore List...", "File", false},
    {"actVxRestoreList", "Restore List &from Vextorial...", "File", false},
    {"actRollback", "Roll back list...", "File", false},
    {"actImportQP2", "&Import List from QPv2...", "File", false},
    {"actExportAsCSV", "Export List to CSV &File...", "File", false},
    {"actExportList", "&Export List to Excel...", "File", false},
    {"-", "", "File", false},
    {"actPrinterSetup", "Configure &Printers...", "File", false},
    {"actListSetup", "Configure &List...", "File", false},
    {"-", "", "File", false},
    {"actListService", "&Service List...", "File", false},
    {"-", "", "File", false},
    {"actAutoOpenLast", "Auto Open &Last", "File", true},
    {"actExit", "E&xit", "File", false},
    {"actTaskCloseIssue", "Close &Issue...", "Task", false},
    {"actSmartSampling", "Zovuz Edudozer\u2122", "Task", false},
    {"actTaskBillContractors", "&Bill Contractors...", "Task", false},
    {"actRecreateContractorBills", "Recreate &Contractor Bills...", "Task", false},
    {"actTaskEarnedIncome", "Calculate &Income...", "Task", false},
    {"actTaskPrintReports", "Re&ports...", "Task", false},
    {"actSubmitPTM", "Submit Print to &Mail...", "Task", false},
    {"actTaskPruneRecords", "Pr&une Records...", "Task", false},
    {"actTaskBatchPay", "&Receive Payments...", "Task", false},
    {"actTaskCheckWebUpdates", "Check for &Web Updates", "Task", false},
    {"actTaskProcessWebUpdates", "Process Web &Updates", "Task", false},
    {"actTaskRecalculateRenewalDates", "Recalculate &Expiration Dates", "Task", false},
    {"actPostalOneWebsite", "PostalOne! &Website", "PostalOne!", false},
    {"actPostalOneConfig", "&Configure PostalOne! Account...", "PostalOne!", false},
    {"actFullServiceSetupWizard", "&Full-Service Periodical Mail Setup Wizard...", "PostalOne!", false},
    {"actFullServiceStandardMailSetupWizard", "Full-Service &Marketing Mail Setup Wizard", "PostalOne!", false},
    {"actPostalOneTest", "&Test Connection to PostalOne!", "PostalOne!", false},
    {"actPostalOneViewLog", "&View PostalOne! Log", "PostalOne!", false},
    {"actChooseTestPrinters", "Choose &Printers", "Test", false},
    {"actPrintTestXML", "Print test.&xml", "Test", false},
    {"actPrintTestLabel", "Print &Labels", "Test", false},
    {"actPrintTestReport", "Print &Report", "Test", false},
    {"actTestTerminateSecureComm", "Terminate Secure Communications", "Test", false},
    {"actTestThrowException", "Throw &Exception", "Test", false},
    {"actTestPythonReport", "Test Python Reporting", "Test", false},
    {"actTestUnitTests", "Run &Unit Tests", "Test", false},
    {"actViewChangeLog", "&View Change Log", "Test", false},
    {"actTestPostPayment", "Post a Payment", "Test", false},
    {"actTestFakeShutdown", "Simulate Receiving a Shutdown Notice", "Test", false},
    {"actTestJava", "Test ability to run Java eDoc program", "Test", false},
    {"actTestGetCDS", "Get CDS", "Test", false},
    {"actTestJavaPath", "Test &Java Path", "Test", false},
    {"actSendList", "Send List to Vextorial...", "Tools", false},
    {"actSendLastAutoBackup", "Send Last AutoBackup to Vextorial", "Tools", false},
    {"actClaimForWebUpdates", "&Claim List for Web Updates", "Tools", false},
    {"-", "", "Tools", false},
    {"actDownloadUpdate", "Download Program Update...", "Tools", false},
    {"actPreReleaseDownload", "Download Pre-release Version...", "Tools", false},
    {"-", "", "Tools", false},
    {"actExploreMyCirc", "Explore &My Roriravidev...", "Tools", false},
    {"actExploreTemp", "Explore &Temporary Files...", "Tools", false},
    {"actLogDebug", "Debug", "Log Level", true},
    {"actLogInfo", "Info", "Log Level", true},
    {"actLogWarn", "Warning", "Log Level", true},
    {"actLogError", "Error", "Log Level", true},
    {"actLogCrit", "Critical", "Log Level", true},
    {"actFullJavaPath", "Show Full &Java Path", "Tools", false},
    {"-", "", "Tools", false},
    {"actSmartSampling", "", "Tools", false},
    {"-", "", "Tools", false},
    {"actReportDefaults", "Default &Report Values...", "Tools", false},
    {"actEditConfig", "&Properties Editor...", "Tools", false},
    {"actEstimateIncome", "Estimate &Income", "Tools", false},
    {"-", "", "Tools", false},
    {"actVextorialMode", "Vextorial Mode", "Tools", true},
    {"actBurnTestMode", "Burn Test Mode", "Tools", true},
    {"actDebugMode", "Debug Mode", "Tools", true},
    {"actForceDate", "Force a Specific Date...", "Tools", true},
    {"actAutoSearch", "Auto Search", "View", true},
    {"actFullListPath", "Full List Path", "View", true},
    {"-", "", "View", false},
    {"actViewBanded", "&Banded Rows", "View", true},
    {"actViewReset", "&Reset Subscriber Grid Layout", "View", false},
    {"actContactVextorial", "&Contact Vextorial...", "Help", false},
    {"actSendLogFiles", "Send &Log Files to Vextorial", "Help", false},
    {"actKnowledgeBase", "&Knowledge Base", "Help", false},
    {"actSupportedPrinterList", "Supported &Printer List", "Help", false},
    {"actHelpViewReleaseNotes", "View &Release Notes", "Help", false},
    {"-", "", "Help", false},
    {"actRemoteSupport", "Remote &Support", "Help", false},
    {"-", "", "Help", false},
    {"actHelpAbout", "&About...", "Help", false},
};

// Enabled only while a list is open.
constexpr const char* kListActions[] = {
    "actCompactList", "actClose", "actListSetup", "actBackupList", "actListService", "actExportAsCSV",
    "actExportList", "actRollback", "actTaskCloseIssue", "actTaskPrintReports", "actTaskPruneRecords",
    "actTaskBillContractors", "actRecreateContractorBills", "actTaskBatchPay", "actSendList",
    "actReportDefaults", "actSendLastAutoBackup", "actEstimateIncome", "actViewBanded", "actViewReset",
    "actSmartSampling", "actTaskCheckWebUpdates", "actClaimForWebUpdates", "actTaskProcessWebUpdates"};

// The position here is the page index that pcChange receives, from 0 for Subscribers to 5 for Home
// Delivery Routes, so a new order changes what an index means there.
constexpr const char* kTabs[] = {"Subscribers", "Inserts", "Racks", "Dealers", "Contractors",
                                 "Home Delivery Routes"};

// Indexed by the ll level, as kLogLevelNames is. Both arrays must keep the order of those
// constants, because SetLogLevel checks the action and logs the name at one and the same index.
const char* const kLogLevelActions[] = {"actLogDebug", "actLogInfo", "actLogWarn", "actLogError", "actLogCrit"};
const char* const kLogLevelNames[] = {"debug", "info", "warning", "error", "critical"};

// The comparison relies on the numeric order of the run modes: rmOn and whatever is numbered above
// it count as support.
bool SupportMode(int mode)
{
    return mode >= TPVxUserData::rmOn;
}

}  // namespace

// ---------------------------------------------------------------- creation

TPfmMain::TPfmMain(QWidget* parent) : QMainWindow(parent), heartbeat_(WorkingNow())
{
    // Held in a replaceable function member. ExitAndRestartAfterException calls it with the
    // program's own file name and "delaystart".
    StartProcess = [](const std::string& program, const std::string& argument) {
        vxos::StartProgram({program, argument});
    };
    setWindowTitle(kTitle);
    resize(1024, 720);
    // Measured once, because it is compared at each refresh of the warning panel. The free disk
    // space, in contrast, is read afresh there.
    totalPhysicalMemory_ = TotalMemoryBytes();
    sounds_ = std::make_unique<TVxSounds>();

    // Set up but not started here. FormShow starts it after the installation check, so no tick
    // runs in a window that has not been shown.
    timer1_ = new QTimer(this);
    timer1_->setInterval(TVxHeartbeat::kFirstInterval);
    timer1_->setSingleShot(false);
    QObject::connect(timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
    // Started by RequestEnd when the end has to wait. Every 100 ms it hides the windows that would
    // wait for an answer, including those that came up since the last round, and ends the session
    // once CanEndNow finds nothing left running.
    endTimer_ = new QTimer(this);
    endTimer_->setInterval(100);
    QObject::connect(endTimer_, &QTimer::timeout, this, [this] {
        CloseWaitingWindows();
        if (CanEndNow()) EndSession();
    });

    // The order matters. The menus and panels look up actions by name and use the result without a
    // null check, and the push buttons copy the action texts, so the actions come first.
    // RefreshWarningPanel in turn needs the label made by BuildPanels and the memory size measured
    // above.
    BuildActions();
    BuildMenus();
    BuildPanels();
    BindCommands();
    Action("actForceDate")->setChecked(false);
    RefreshWarningPanel();
    statusDialog_ = std::make_unique<TPVxStatusDialog>(this);
    // The end of the desktop session closes the program without asking.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(gui, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndSession(); });
}

TPfmMain::~TPfmMain()
{
    timer1_->stop();
    // The crash reporter's hooks reach into this window.
    vxcrash::SetAttachFilesHook({});
    vxcrash::SetBeforeActHook({});
    if (PfmMain == this) {
        PfmMain = nullptr;
        RegisterWindowSeams({});
        SetCommitPointObserver({});
    }
}

// The callbacks capture this window, so they may be used only while it lives. That is why the
// destructor registers an empty set in their place when this is the window in PfmMain.
TVxWindowSeams TPfmMain::WindowSeams()
{
    TVxWindowSeams seams;
    seams.Widget = [this] { return static_cast<QWidget*>(this); };
    seams.Logger = [this] { return Logger(); };
    seams.Action = [this](const std::string& name) { return Action(name); };
    seams.HasTaskPlugin = [this](const std::string& name) { return HasTaskPlugin(name); };
    seams.RunTaskPlugin = [this](const std::string& name) { RunTaskPlugin(name); };
    seams.RefreshWindowState = [this] { RefreshWindowState(); };
    seams.ShowNoListPanel = [this] { ShowNoListPanel(); };
    seams.CloseRequested = [this] { return CloseRequested(); };
    seams.ClearCloseRequest = [this] { ClearCloseRequest(); };
    return seams;
}

// Gives null for an unknown name. Much of the code here uses the result unchecked, so a name that
// is looked up in code must keep its entry in kActions.
QAction* TPfmMain::Action(const std::string& name) const
{
    auto found = actions_.find(name);
    return found == actions_.end() ? nullptr : found->second;
}

void TPfmMain::BuildActions()
{
    for (const auto& entry : kActions) {
        if (std::string(entry.name) == "-" || Action(entry.name)) continue;
        auto* action = new QAction(QString::fromUtf8(entry.caption), this);
        action->setObjectName(entry.name);
        action->setCheckable(entry.checkable);
        actions_[entry.name] = action;
    }
    // The member pointer is captured by value, so the connection stays valid after this local
    // helper is gone. The name must be in kActions, because the action found is connected without
    // a check.
    auto bind = [this](const char* name, void (TPfmMain::*command)()) {
        QObject::connect(Action(name), &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    bind("actExit", &TPfmMain::actExitExecute);
    bind("actOpenList", &TPfmMain::actOpenListExecute);
    bind("actNewList", &TPfmMain::actNewListExecute);
    bind("actRestoreList", &TPfmMain::actRestoreListExecute);
    bind("actClose", &TPfmMain::actCloseExecute);
    bind("actListConnect", &TPfmMain::actListConnectExecute);
    bind("actAutoOpenLast", &TPfmMain::actAutoOpenLastExecute);
    bind("actListSetup", &TPfmMain::actListSetupExecute);
    for (int level = 0; level < 5; ++level)
        QObject::connect(Action(kLogLevelActions[level]), &QAction::triggered, this,
                         [this, level] { SetLogLevel(level); });
}

void TPfmMain::BuildMenus()
{
    std::map<std::string, QMenu*> menus;
    auto menuOf = [&](const std::string& title) {
        // The reference stays valid although the Log Level case below reads another key, since
        // inserting into a std::map does not move its existing elements.
        auto& menu = menus[title];
        if (!menu) {
            // The submenu hangs on the Tools menu, so a Tools entry has to come before the first
            // Log Level entry in kActions. Otherwise menus["Tools"] would be null at this point.
            if (title == "Log Level")
                menu = menus["Tools"]->addMenu("&Log Level");
            else
                menu = menuBar()->addMenu(QString::fromStdString("&" + title));
        }
        return menu;
    };
    for (const auto& entry : kActions) {
        QMenu* menu = menuOf(entry.menu);
        if (std::string(entry.name) == "-")
            menu->addSeparator();
        else
            menu->addAction(Action(entry.name));
    }
    // A title with no entry in kActions would give a null pointer here, and SetListOpenState and
    // RefreshMenus use the PostalOne! and Test menus without checking.
    fileMenu_ = menus["File"];
    taskMenu_ = menus["Task"];
    postalOneMenu_ = menus["PostalOne!"];
    viewMenu_ = menus["View"];
    toolsMenu_ = menus["Tools"];
    logLevelMenu_ = menus["Log Level"];
    testMenu_ = menus["Test"];

    connectionHistory_ = new QMenu("Connection &History", this);
    connectionHistory_->addSeparator();
    connectionHistory_->addAction("Cancel");
}

void TPfmMain::BuildPanels()
{
    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);

    toDoList_ = new QFrame(central);
    toDoList_->setObjectName("frToDoList1");
    toDoList_->setFrameShape(QFrame::StyledPanel);
    auto* buttons = new QVBoxLayout(toDoList_);
    for (const char* name : {"actTaskPrintReports", "actTaskCloseIssue", "actSmartSampling"}) {
        // The text is copied once, so a later change of the action's caption would not reach the
        // button.
        auto* button = new QPushButton(Action(name)->text(), toDoList_);
        button->setObjectName(QString("bb") + name);
        QObject::connect(button, &QPushButton::clicked, Action(name), &QAction::trigger);
        buttons->addWidget(button);
    }
    buttons->addStretch();
    row->addWidget(toDoList_);

    pc_ = new QTabWidget(central);
    pc_->setObjectName("pc");
    for (const char* caption : kTabs) pc_->addTab(new QWidget(pc_), caption);
    // Connected after the pages are added, because adding the first page to an empty tab widget
    // already emits currentChanged, and pcChange would run in the middle of the construction.
    QObject::connect(pc_, &QTabWidget::currentChanged, this, [this](int index) { pcChange(index); });
    row->addWidget(pc_, 1);
    setCentralWidget(central);

    // A child of the window itself and in no layout, so it floats over the central area.
    // FormResize has to place it after each change of size.
    noListPanel_ = new QFrame(this);
    noListPanel_->setObjectName("Panel1");
    noListPanel_->setFrameShape(QFrame::StyledPanel);
    noListPanel_->resize(420, 120);
    auto* panelLayout = new QVBoxLayout(noListPanel_);
    panelLayout->setContentsMargins(32, 8, 8, 8);
    lblOpenList_ = new QLabel(noListPanel_);
    lblOpenList_->setObjectName("lblOpenList");
    lblOpenList_->setWordWrap(true);
    panelLayout->addWidget(lblOpenList_);
    auto* openButton = new QPushButton("&Open List...", noListPanel_);
    openButton->setObjectName("bbOpenList");
    QObject::connect(openButton, &QPushButton::clicked, this, [this] { actListConnectExecute(); });
    panelLayout->addWidget(openButton);

    warningPanel_ = new QLabel(this);
    warningPanel_->setObjectName("lblWarning");
    warningPanel_->setStyleSheet("color: red; font-weight: bold;");
    menuBar()->setCornerWidget(warningPanel_, Qt::TopRightCorner);

    // The message, the time, the renewals and the subscriber count
    // ("1250 subscribers (40 shown)").
    const int widths[] = {250, 150, 150, 200};
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignRight};
    for (int index = 0; index < 4; ++index) {
        auto* panel = new QLabel(this);
        panel->setObjectName(QString("StatusPanel%1").arg(index));
        panel->setMinimumWidth(widths[index]);
        panel->setAlignment(alignments[index]);
        // Just the first panel has a stretch factor, so the message takes the spare width while
        // the other three keep to their minimum. The order in statusPanels_ is the panel number
        // that status bar callers pass.
        statusBar()->addWidget(panel, index == 0 ? 1 : 0);
        statusPanels_.push_back(panel);
    }
    statusBar()->setSizeGripEnabled(false);
}

// ---------------------------------------------------------------- start-up

void TPfmMain::SetConfigService(std::unique_ptr<TvxConfig> config)
{
    // Takes ownership. A configuration service held before is destroyed by the assignment.
    config_ = std::move(config);
}

std::string TPfmMain::UserName() const
{
    return dmUser ? dmUser->GetUserName() : std::string();
}

// Without a logger the line is dropped, so callers need no check of their own. A level outside the
// four named cases is written as critical.
void TPfmMain::Log(int level, const std::string& text)
{
    if (!logger_) return;
    switch (level) {
    case llDebug: logger_->Debug(text); break;
    case llInfo: logger_->Info(text); break;
    case llWarning: logger_->Warning(text); break;
    case llError: logger_->Error(text); break;
    default: logger_->Critical(text); break;
    }
}

// The logger is made early so that the later steps can write to it, and the data modules are bound
// after it because they are handed its raw pointer. The switches are read near the end, so a log
// level given on the command line replaces the debug level set with the new logger.
void TPfmMain::Initialize(const std::vector<std::string>& arguments)
{
    // 1. The status bar's first panel shows the version.
    statusPanels_[0]->setText(QString::fromStdString(TPdgSplash::GetVersionText()));
    if (dmStatusBar)
        dmStatusBar->SetStatusBar([panels = statusPanels_](int panel, const std::string& text) {
            if (panel < 0 || panel >= static_cast<int>(panels.size())) return;
            // Status texts may arrive from another thread, so the label is touched only in the
            // function passed to the main thread. The QPointer turns null when the label is
            // destroyed before that function runs, and the text is then dropped.
            QPointer<QLabel> label = panels[panel];
            vxui::RunOnMainThread([label, text] {
                if (label) label->setText(QString::fromStdString(text));
            });
        });

    // 2. The program's logger.
    if (logger_) {
        try {
            logger_->ShutDown();
        } catch (const std::exception& e) {
            // A log file that is already closed is no reason to stop the start-up. Other errors of
            // the shutdown are passed on to the caller.
            if (std::string(e.what()).find("I/O operation on closed file") == std::string::npos) throw;
        }
        logger_.reset();
    }
    // Without the Python report module no logger is created, and Log then drops what it is given.
    if (PfmPythonReport) {
        logger_ = std::make_unique<TvxLogger>("roriravidev", PfmPythonReport->pdv(), PfmPythonReport->peMain());
        logger_->SetDebugLevel();
        Log(llInfo, (dmProgram ? dmProgram->ProgramName : std::string(kTitle)) + " " + TPdgSplash::GetVersionText());
    }
    BindDataModules();

    // 3. The crash reporter's hooks.
    InstallCrashHooks();

    // 5. The queue of arguments.
    queuedArguments_.clear();
    SetListOpenState(false);

    // 6. The recent lists.
    LoadRecentLists();

    // 7 and 9. A downloaded update that is no newer than the installed
    // program is forgotten; one that failed to install is reported.
    if (ConfigTree) ForgetStaleUpdate();
    // 10. The switches.
    TStartupSwitches switches = ParseStartupSwitches(arguments);
    // A negative level means that no switch gave one. The logger then stays at debug, and this
    // step checks no item of the Log Level menu.
    if (switches.logLevel >= 0) SetLogLevel(switches.logLevel);
    queuedArguments_ = switches.queued;

    // 11.
    if (ConfigTree) SetConfigString("User.LastPaymentDate", DateToStrUS(0));
}

void TPfmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Key preview: first in the application's filters, ahead of the menu
    // bar's Alt handling that the showing installs.
    qApp->removeEventFilter(this);
    qApp->installEventFilter(this);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. They do not count as the first showing, and heartbeatStarted_ keeps later showings
    // from running FormShow again.
    if (!event->spontaneous() && !heartbeatStarted_) FormShow();
}

void TPfmMain::FormShow()
{
    // Set before the installation check, so a further show event cannot repeat the check while its
    // message box is open. ResumeAfterCrashReport also reads it to decide whether the timer may
    // run.
    heartbeatStarted_ = true;
    std::string installed = ConfigTree ? GetConfigString("Machine.InstalledVersion") : std::string();
    std::string fileVersion = ProgramFileVersion();
    TPVxUserData user;
    int mode = user.GetRunMode();
    if (ConfigTree && installed != fileVersion && fileVersion != "32767.32767.32767.32767" &&
        !IsDebuggerAttached() && mode != TPVxUserData::rmDebug && mode != TPVxUserData::rmTest &&
        !IsBetaProgramPath()) {
        vxui::MessageDlg(std::string(kTitle) + " was not properly installed.\r\n\nPlease reinstall " + kTitle + ".",
                         vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        actExitExecute();
        return;
    }
    FormResize();
    heartbeat_.Arm();
    // Set again because RunFirstTick changes the interval to the steady one.
    timer1_->setInterval(TVxHeartbeat::kFirstInterval);
    timer1_->start();
}

void TPfmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize();
}

void TPfmMain::FormResize()
{
    // A resize event may arrive before BuildPanels has created the panel.
    if (!noListPanel_) return;
    // Centres the panel after taking 16 pixels off the width and 52 off the height. For a frame of
    // 1024 by 720 and the panel of 420 by 120, left is (1024 - 420 - 16) / 2 = 294 and top is (720
    // - 120 - 52) / 2 = 274. A frame narrower than 436 gives a negative left.
    int left = (frameGeometry().width() - noListPanel_->width() - 16) / 2;
    int top = (frameGeometry().height() - noListPanel_->height() - 52) / 2;
    noListPanel_->move(left, top);
}

bool TPfmMain::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && firstActivationPending_) {
        // Cleared before the call, so another activation that arrives while FormActivate is still
        // running does not start it a second time.
        firstActivationPending_ = false;
        FormActivate();
    }
    return QMainWindow::event(event);
}

void TPfmMain::FormActivate()
{
    // Task plug-ins add their items to the Task menu once.
    if (firstPluginIndex_ == 0 && PfmPythonReport) {
        // Marks where the plug-in items begin and, by no longer being 0, that they have been
        // added. With just the twelve Task entries of kActions in the menu it is 12, so the first
        // plug-in sits at index 12.
        firstPluginIndex_ = static_cast<int>(taskMenu_->actions().size());
        for (const std::string& name : PfmPythonReport->GetTaskNames()) {
            auto* item = taskMenu_->addAction(QString::fromStdString(name));
            item->setObjectName(QString::fromStdString("vxtlTask_" + name));
            // The name is captured by value, as the loop's reference does not outlive this method.
            // The report module is checked again at the click because it may be gone by then.
            QObject::connect(item, &QAction::triggered, this, [this, name] {
                if (PfmPythonReport) PfmPythonReport->RunTask(name, Logger());
            });
        }
    }
    RefreshMenus();
    if (isVisible() && !isEnabled()) lower();
    sounds_->Enabled = ConfigTree && GetConfigBool("User.PlaySounds");
    sounds_->PlayAsterisk();
}

namespace {

// Starts at the first plug-in item, so a built-in Task command with the same caption is not taken
// for a plug-in. A start of 0 means that none have been added, and the loop ends at once. The name
// must equal the caption, ampersands removed, including upper and lower case, and a hidden item
// does not count.
QAction* FindTaskPlugin(QMenu* menu, int first, const std::string& name)
{
    if (!menu) return nullptr;
    const QList<QAction*> items = menu->actions();
    for (int i = first; i > 0 && i < items.size(); ++i) {
        QString caption = items[i]->text();
        caption.remove('&');
        if (items[i]->isVisible() && caption.toStdString() == name) return items[i];
    }
    return nullptr;
}

}  // namespace

bool TPfmMain::HasTaskPlugin(const std::string& name) const
{
    return FindTaskPlugin(taskMenu_, firstPluginIndex_, name) != nullptr;
}

void TPfmMain::RunTaskPlugin(const std::string& name)
{
    if (QAction* item = FindTaskPlugin(taskMenu_, firstPluginIndex_, name)) item->trigger();
}

// True means that the caller may go on, either because the key names no plug-in or because the
// plug-in was triggered. False means that a plug-in is configured but missing from the menu. The
// result says nothing about how the plug-in itself fared.
bool TPfmMain::RunConfiguredTaskPlugin(const std::string& key, const std::string& activity, bool cancelNote)
{
    const std::string plugin = GetConfigString(key);
    if (Trim(plugin).empty()) return true;
    if (!HasTaskPlugin(plugin)) {
        std::string text = "Unable to find a Task Plugin named " + plugin + " for " + key + ".";
        if (cancelNote) text += " " + activity + " will be canceled.";
        Log(llError, text);
        // The error is logged in any case, but an unattended or burn test run has no one to close
        // a box, so none is shown there.
        if (!TPVxUserData().IsUnattendedOrBurnTest())
            vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return false;
    }
    RunTaskPlugin(plugin);
    return true;
}

// Works in two halves over the same configuration keys. The first drops an update that the
// installed program has already reached, the second reports one that was due at the last exit and
// did not take. When the first half clears "Update on Exit", the second has nothing to report.
void TPfmMain::ForgetStaleUpdate()
{
    TPVxUserData user;
    auto forgetFile = [] {
        std::string file = GetConfigString("User.Update.Program Update");
        if (!file.empty()) {
            std::error_code ignored;
            // The error is ignored on purpose: a file that is already gone or cannot be deleted
            // must not stop the start-up, and the keys that refer to it are cleared all the same.
            std::filesystem::remove(file, ignored);
        }
    };
    if (!user.IsUnattendedOrBurnTest()) {
        std::string pending = GetConfigString("User.Update.Update Version");
        // An empty value is read once more after a quarter of a second before it is taken to mean
        // that no update is pending.
        if (pending.empty()) {
            QThread::msleep(250);
            pending = GetConfigString("User.Update.Update Version");
        }
        std::string installed = GetConfigString("Machine.InstalledVersion");
        // After a successful update to 5.2 both versions are 5.2, so the pending one is not newer
        // and its traces are removed. With 5.1 installed and 5.2 pending the keys stay, and the
        // second half can still report the failure.
        if (!pending.empty() && !IsVersionNewer(pending, installed) && !user.IsDebugOrTest()) {
            SetConfigString("User.Update.Update Version", "");
            forgetFile();
            SetConfigString("User.Update.Program Update", "");
            SetConfigBool("User.Update.Update on Exit", false);
        }
    }
    if (GetConfigBool("User.Update.Update on Exit")) {
        // Cleared before the versions are compared and the box is shown, so a failed update is
        // reported at one start and not again at the next.
        SetConfigBool("User.Update.Update on Exit", false);
        std::string installed = GetConfigString("Machine.InstalledVersion");
        std::string wanted = GetConfigString("User.Update.Update Version");
        if (!SameVersion(installed, wanted)) {
            vxui::MessageDlg(std::string(kTitle) + " failed to update from Version " + installed + "\r\n" +
                                 " to Version " + wanted + ", but will continue to run anyway.",
                             vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
            forgetFile();
            SetConfigString("User.Update.Update Version", "");
            SetConfigString("User.Update.Program Update", "");
        }
    }
}

// ---------------------------------------------------------------- heartbeat

void TPfmMain::PauseHeartbeat()
{
    heartbeat_.Pause();
}

void TPfmMain::ResumeHeartbeat()
{
    heartbeat_.Resume();
}

void TPfmMain::Timer1Timer()
{
    // An end that was requested earlier goes ahead of new work. The tick is not yet marked as
    // running here, so CanEndNow is not held back by it.
    if (endRequested_ && CanEndNow()) {
        EndSession();
        return;
    }
    int negative = 0;
    const bool eligible = isEnabled() && isVisible();
    auto tick = heartbeat_.Tick(eligible, WorkingNow(), &negative);
    // Returns before the timer is stopped, so a paused heartbeat keeps ticking and can go on once
    // it is resumed.
    if (tick == TVxHeartbeat::TTick::Paused) return;
    TPVxUserData user;
    if (negative < 0 && user.IsDebugOrTest())
        vxui::MessageDlg("In TPfmMain.Timer1Timer, Timer1.Tag is < 0 (" + std::to_string(negative) + ").",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    // A tick that throws leaves the timer stopped.
    timer1_->stop();
    // While this is set CanEndNow refuses, so a message box or nested event loop inside a tick
    // cannot end the session underneath it. The scope object clears the flag when a step throws,
    // too.
    inTick_ = true;
    struct TTickScope {
        bool& flag;
        ~TTickScope() { flag = false; }
    } tickScope {inTick_};
    switch (tick) {
    case TVxHeartbeat::TTick::First:
        RunFirstTick();
        break;
    case TVxHeartbeat::TTick::Second:
        RunAutomationCommand();
        break;
    case TVxHeartbeat::TTick::WebCheck:
        RunWebCheckTick();
        break;
    case TVxHeartbeat::TTick::Steady:
        RunSteadyTick();
        break;
    default:
        break;
    }
    // A tick may have closed the window, and starting the timer again would make a closed window
    // tick.
    if (!closed_) timer1_->start();
}

void TPfmMain::RunFirstTick()
{
    TPVxUserData user;
    int mode = user.GetRunMode();
    bool developer = mode == TPVxUserData::rmOn || mode == TPVxUserData::rmBurnTest || user.IsDebugOrTest();
    // Counts only when "-VXRT" is the sole queued argument. Such a run, like one in a developer
    // mode, leaves the window state unrefreshed at the first tick.
    bool readinessRun = queuedArguments_.size() == 1 && queuedArguments_[0] == "-VXRT";
    if (!developer && !readinessRun) {
        RefreshWindowState();
        heartbeat_.ClearUpdateRegistration();
    }
    timer1_->setInterval(TVxHeartbeat::kSteadyInterval);
}

// The check runs only when none is under way, the user is at the window and web updates are not
// being ignored. When it is skipped, a debug or test run explains which condition stood in the
// way, and other runs stay silent.
void TPfmMain::RunWebCheckTick()
{
    TPVxUserData user;
    const bool debug = user.IsDebugOrTest();
    auto flag = [](bool value) { return std::string(value ? "True" : "False"); };
    if (!heartbeat_.WebCheckRunning() && isVisible() && isEnabled() && isActiveWindow() && !heartbeat_.IgnoreWebUpdate()) {
        // The check itself is a task of the online services.
        if (debug)
            vxui::MessageDlg("It's time to check for web updates!", vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        if (auto* online = NeighbourServices().online) online->CheckWebUpdates();
        if (debug && dmList && dmList->IsListOpen()) dmList->ShowActiveTransactions("");
    } else if (debug) {
        // The difference of two times is in days, so a quarter of a day gives 0.25 * 1440 = 360
        // minutes. The fraction of a minute is cut off.
        int minutes = static_cast<int>((WorkingNow() - heartbeat_.LastWebCheck()) * 1440);
        vxui::MessageDlg("It's been " + std::to_string(minutes) + " minutes since the last web update check, but" +
                             " it's being skipped because one of the following" + " checks failed:" +
                             "\r\n    Checking for web updates already is " + flag(heartbeat_.WebCheckRunning()) +
                             " (needs to be False)." + "\r\n    Self.Visible is " + flag(isVisible()) +
                             " (needs to be True)." + "\r\n    Self.Enabled is " + flag(isEnabled()) +
                             " (needs to be True)." + "\r\n    Self.Active is " + flag(isActiveWindow()) +
                             " (needs to be True)." + "\r\n    Self.FIgnoreWebUpdate is " + flag(heartbeat_.IgnoreWebUpdate()) +
                             " (needs to be False).",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
    // Noted for a skipped check as well, so the minutes told in the box above count from the last
    // time this tick came round, not from the last check that really ran.
    heartbeat_.SetLastWebCheck(WorkingNow());
}

void TPfmMain::RunSteadyTick()
{
    // Fresh web counts are offered while the user is at the window.
    auto* online = NeighbourServices().online;
    // The offer comes last in the condition, so it is not made unless the user is at an enabled,
    // active window. When it is taken up the method returns without asking for the housekeeping,
    // which is left for a later tick.
    if (online && isEnabled() && isVisible() && isActiveWindow() && !heartbeat_.IgnoreWebUpdate() &&
        online->OfferWebUpdates())
        return;
    if (heartbeat_.TakeHousekeeping()) Housekeeping();
}

// Shows the working time in the second status panel, for support users and only while a working
// date is set, so that the forced date stays visible.
void TPfmMain::Housekeeping()
{
    TPVxUserData user;
    if (isEnabled() && isVisible() && user.IsSupportMode() && IsWorkingDateSet())
        statusPanels_[1]->setText(QString::fromStdString(DateTimeToStrUS(WorkingNow())));
}

// ---------------------------------------------------------------- window state

void TPfmMain::RefreshWindowState()
{
    // This comes first because RefreshMenus reads whether actClose is enabled, and
    // SetListOpenState is what sets that.
    SetListOpenState(PdmListIsOpen());
    RefreshMenus();
}

// Switches the window between its two faces: tabs and to-do buttons with a list, the floating
// panel without one. It changes just the display and listOpen_. Opening or closing the list itself
// happens elsewhere, and callers pass in the resulting state.
void TPfmMain::SetListOpenState(bool open)
{
    listOpen_ = open;
    pc_->setVisible(open);
    toDoList_->setVisible(open);
    noListPanel_->setVisible(!open);
    for (const char* name : kListActions) Action(name)->setEnabled(open);
    SetToDoButtonsEnabled(open);
    IIncomeService* income = NeighbourServices().income;
    // Stays off without a list, without the income service or when no income is due. The order of
    // the tests keeps a missing service from being called.
    Action("actTaskEarnedIncome")->setEnabled(open && income && income->IsEarnedIncomeDue());
    Action("actTaskRecalculateRenewalDates")->setVisible(false);
    postalOneMenu_->menuAction()->setVisible(true);
    // Everything in this menu is switched off first, so nothing stays enabled from the list that
    // was open before. The settings of the new list then switch single commands back on.
    for (QAction* action : postalOneMenu_->actions()) action->setEnabled(false);
    postalOneMenu_->menuAction()->setEnabled(open);
    if (open && ConfigTree) {
        bool periodical = GetConfigBool("List.MailXML.Periodical.Authorized");
        bool standard = GetConfigBool("List.MailXML.Standard.Authorized");
        for (const char* name : {"actPostalOneWebsite", "actPostalOneConfig", "actPostalOneTest", "actPostalOneViewLog"})
            Action(name)->setEnabled(periodical || standard);
        TPVxUserData user;
        int type = GetConfigInt("List.Newspaper.Type");
        bool shopper = GetConfigInt("List.Shopper.Type") > 0;
        // For newspaper type 1 the wizard is offered until full service is in use, after which
        // only support users can still reach it. The Marketing Mail wizard below follows the same
        // pattern for type 2 or a shopper type above 0.
        Action("actFullServiceSetupWizard")
            ->setEnabled(type == 1 && (user.IsSupportMode() || !GetConfigBool("List.MailXML.Periodical.UseFullService")));
        Action("actFullServiceStandardMailSetupWizard")
            ->setEnabled((type == 2 || shopper) &&
                         (user.IsSupportMode() || !GetConfigBool("List.MailXML.Standard.UseFullService")));
        // Meant for a single list, the one with ID 3450. The command is hidden further up
        // beforehand, so it disappears again when that list is closed.
        Action("actTaskRecalculateRenewalDates")->setVisible(GetConfigInt("List.ID") == 3450);
        Action("actTaskRecalculateRenewalDates")->setEnabled(GetConfigInt("List.ID") == 3450);
    }
}

void TPfmMain::RefreshMenus()
{
    TPVxUserData user;
    const int mode = user.GetRunMode();
    const bool support = SupportMode(mode);
    if (ConfigTree) {
        Action("actAutoOpenLast")->setChecked(GetConfigBool("User.AutoOpenLast"));
        Action("actAutoSearch")->setChecked(GetConfigBool("User.AutoSearch"));
        Action("actFullListPath")->setChecked(GetConfigBool("User.FullListPath"));
        Action("actViewBanded")->setChecked(GetConfigBool("User.View.AddressGrid.Banded"));
    }
    Action("actDownloadUpdate")->setEnabled(true);
    for (const char* name : {"actNewList", "actImportQP2", "actCompactList", "actForceDate"})
        Action(name)->setVisible(support);
    Action("actListConnect")->setVisible(true);
    // Stands for "a list is open" in the rest of this method, so a change in how actClose is
    // enabled also changes these commands.
    const bool closeEnabled = Action("actClose")->isEnabled();
    Action("actSubmitPTM")->setVisible(closeEnabled);
    Action("actPostalOneWebsite")->setEnabled(true);
    for (const char* name : {"actPostalOneConfig", "actPostalOneTest", "actPostalOneViewLog"})
        Action(name)->setEnabled(closeEnabled);
    Action("actFullServiceSetupWizard")->setVisible(closeEnabled);
    Action("actFullServiceStandardMailSetupWizard")->setVisible(closeEnabled);
    // Without a configuration this is false, and the mode commands are then hidden as well as
    // disabled.
    const bool modesAllowed = ConfigTree && GetConfigBool("User.Vextorial Mode Allowed");
    for (const char* name : {"actVextorialMode", "actBurnTestMode", "actDebugMode", "actEstimateIncome"}) {
        Action(name)->setVisible(modesAllowed);
        Action(name)->setEnabled(modesAllowed);
    }
    Action("actVextorialMode")->setChecked(support);
    Action("actBurnTestMode")->setChecked(mode == TPVxUserData::rmBurnTest);
    Action("actDebugMode")->setChecked(user.IsDebugOrTest());
    Action("actEditConfig")->setVisible(true);
    Action("actEditConfig")->setEnabled(true);
    testMenu_->menuAction()->setVisible(mode == TPVxUserData::rmBurnTest || user.IsDebugOrTest());

    std::string text = "There is currently no list open. To begin, please click below to {method} a list.";
    // The 8 is the length of "{method}". The placeholder has to stay in the text above, because
    // replace throws when find has no match to give it.
    text.replace(text.find("{method}"), 8, "connect to");
    lblOpenList_->setText(QString::fromStdString(text));
    RefreshWarningPanel();
}

// Builds the caption from the path, the list ID and the open mode. For a list file a.zcl with ID
// 12 in open mode 2, and the full path switched off, it reads "Vextorial Roriravidev - a.zcl (List
// ID:12) - Multiuser". An ID of 0 is left out, and with no list open the title stands alone.
void TPfmMain::RefreshCaption()
{
    listCaption_.clear();
    if (PdmListIsOpen()) {
        bool fullPath = ConfigTree && GetConfigBool("User.FullListPath");
        std::string path = PdmListPath();
        listCaption_ = fullPath ? path : std::filesystem::path(path).filename().string();
        int listId = ConfigTree ? GetConfigInt("List.ID") : 0;
        if (listId > 0) listCaption_ += " (List ID:" + std::to_string(listId) + ")";
        if (listOpenMode_ == 2) listCaption_ += " - Multiuser";
    }
    std::string caption = kTitle;
    if (!Trim(listCaption_).empty()) caption += " - " + listCaption_;
    setWindowTitle(QString::fromStdString(caption));
}

// Shows one warning at a time, the first that applies: a support mode hides the single user
// notice, which in turn hides low disk space and then low memory. With nothing to tell, the label
// is hidden.
void TPfmMain::RefreshWarningPanel()
{
    TPVxUserData user;
    std::string text;
    if (SupportMode(user.GetRunMode()))
        text = "Vextorial Mode = " + user.GetModeText();
    else if (listOpenMode_ == 1)
        text = "Single User Mode";
    else if (DiskFreeBytes() < 10000000000ULL)
        text = "FREE DISK UNDER 10 GB";
    else if (totalPhysicalMemory_ < 1750000000ULL)
        text = "MEMORY LESS THAN 2 GB";
    warningPanel_->setText(QString::fromStdString(text));
    warningPanel_->setVisible(!text.empty());
}

// Changes the logger and not the menu. SetLogLevel is the method that keeps the two in step.
void TPfmMain::ApplyLogLevel(int level)
{
    if (!logger_) return;
    switch (level) {
    case llDebug: logger_->SetDebugLevel(); break;
    case llInfo: logger_->SetInfoLevel(); break;
    case llWarning: logger_->SetWarningLevel(); break;
    case llError: logger_->SetErrorLevel(); break;
    default: logger_->SetCriticalLevel(); break;
    }
}

// The logger object is kept after the shutdown, so RestartLogger can reopen it and the raw pointer
// handed to the data modules stays valid.
void TPfmMain::ShutDownLogger()
{
    if (!logger_) return;
    try {
        logger_->ShutDown();
    } catch (const std::exception& e) {
        if (std::string(e.what()).find("I/O operation on closed file") == std::string::npos) throw;
    }
}

void TPfmMain::RestartLogger()
{
    if (!logger_) return;
    logger_->Reopen();
    // The level the Log Level menu shows, which the new log starts below.
    for (int level = llDebug; level <= llCritical; ++level)
        if (Action(kLogLevelActions[level])->isChecked()) ApplyLogLevel(level);
}

// The five actions are not in an exclusive group, so they are cleared and one is checked by hand.
// This also restores the check mark when the user clicks the level already in force, since that
// click has just toggled it off. A level out of range changes nothing.
void TPfmMain::SetLogLevel(int level)
{
    if (level < llDebug || level > llCritical) return;
    for (const char* name : kLogLevelActions) Action(name)->setChecked(false);
    ApplyLogLevel(level);
    Action(kLogLevelActions[level])->setChecked(true);
    Log(llInfo, std::string("Set log level to ") + kLogLevelNames[level] + ".");
}

// ---------------------------------------------------------------- close

void TPfmMain::actExitExecute()
{
    if (logger_) Log(llInfo, "User " + UserName() + " chose to exit Roriravidev");
    // Goes through closeEvent, which may refuse, so the program can still be running after this
    // method returns.
    close();
}

// A heartbeat tag above 0 refuses the close. The refusal is remembered in closeRequested_, so that
// the wish to close is not lost while the work goes on.
bool TPfmMain::FormCloseQuery()
{
    if (heartbeat_.Tag() <= 0) {
        Log(llInfo, "Roriravidev was asked if it can be shut down and replied affirmatively.");
        return true;
    }
    Log(llInfo, "Roriravidev was asked if it can be shut down and replied negatively.");
    closeRequested_ = true;
    return false;
}

void TPfmMain::closeEvent(QCloseEvent* event)
{
    // Once FormClose has run, a further close event is accepted without asking again. Without this
    // the shutdown question and its log lines would be repeated.
    if (closed_) {
        event->accept();
        return;
    }
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TPfmMain::FormClose()
{
    if (closed_) return;
    // Set before the work below, because closing a list may let events through. A second call then
    // returns at once, and Timer1Timer sees that it must not restart the timer.
    closed_ = true;
    heartbeat_.Stop();
    timer1_->stop();
    endTimer_->stop();
    Log(llInfo, "Roriravidev is shutting down.");
    // After a crash the list's work was cut short, so the regular close with its backup offer is
    // left out. ExitAfterException sets the flag before it asks the window to close.
    if (!closingAfterCrash_) CloseList(true);
    if (ConfigTree) SetConfigString("User.Locations.LastRestoreDir", "");
    TPVxUserData user;
    // Where the mode commands are not allowed, a support mode is switched off again at the close.
    if (ConfigTree && !GetConfigBool("User.Vextorial Mode Allowed") && SupportMode(user.GetRunMode()))
        user.SetRunMode(TPVxUserData::rmOff);
    sounds_->PlayExit();
    Log(llInfo, "Roriravidev is done shutting down.");
    // The reasons that came after the run's failure was told.
    if (automationFailed_) TellHeldReasons();
    HoldReasons(false);
}

// Calls FormClose directly, without FormCloseQuery, so a running task cannot refuse here.
// RequestEnd and the two timers therefore check CanEndNow first, while the end of the desktop
// session does not wait.
void TPfmMain::EndSession()
{
    TellQueuedRunNotBegun();
    Log(llInfo, "The system told Roriravidev to shut down.");
    FormClose();
    QApplication::quit();
}

void TPfmMain::EndSessionOnSignal(int signal)
{
    // Only the first signal counts. It is the one that ExitStatus turns into the exit code.
    if (endSignal_) return;
    endSignal_ = signal;
    const std::string line = "Roriravidev received signal " + std::to_string(signal) + ".";
    Log(llInfo, line);
    // Also written to the error stream, because Log drops the line when there is no logger.
    std::cerr << line << std::endl;
    RequestEnd();
}

int TPfmMain::EndSignal() const
{
    // A signal handled by this window goes first. Otherwise the one noted at system level is used,
    // which covers a signal that has not reached EndSessionOnSignal.
    return endSignal_ ? endSignal_ : vxos::NotedEndSignal();
}

void TPfmMain::EndForUnansweredBox(const std::string& text)
{
    automationFailed_ = true;
    std::string line = "No one can answer this box: " + text;
    // Line breaks become spaces so that the entry stays on one line of the log. A box text of
    // "Failed.\r\nRetry?" gives "Failed.  Retry?", with two spaces.
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    Log(llError, line);
    AppendToAutomationLog({line});
    RequestEnd();
}

void TPfmMain::EndForUnansweredWindow(const std::string& title)
{
    // This runs some time after WatchModalWindow queued it, so the state is checked afresh: the
    // command may be over or the window closed by now.
    if (automationCode_ == acNone || closed_) return;
    AutomationFailed("No one can answer the window \"" + title + "\": " + AutomationVerbOf(automationCode_) +
                     " ended without doing its work.");
    RequestEnd();
}

// Records the box and nothing more. Unlike EndForUnansweredBox it neither marks the run as failed
// nor asks for the end.
void TPfmMain::NoteUnseenBox(const std::string& text)
{
    std::string line = "No one saw this box: " + text;
    for (char& c : line)
        if (c == '\r' || c == '\n') c = ' ';
    Log(llWarning, line);
    AppendToAutomationLog({line});
}

// Work under way (a tick, a long task, a backup) finishes first; a window
// that waits for an answer would wait for ever, so it goes, and so does
// any that comes up before the end.
void TPfmMain::RequestEnd()
{
    if (endRequested_ || closed_) return;
    // Besides blocking a second request, this lets Timer1Timer carry out the end when a tick comes
    // before the end timer does.
    endRequested_ = true;
    if (CanEndNow()) {
        EndSession();
        return;
    }
    // A list configuration dialog drops its edits first, while the list is
    // open: closed with the others, it would ask to save them.
    if (auto* frames = NeighbourServices().listConfig) frames->DoneFrames();
    CloseWaitingWindows();
    endTimer_->start();
}

// Only from the window's own event loop, with nothing of a command or a
// tick left on the stack.
bool TPfmMain::CanEndNow() const
{
    // The main event loop has level 1. A dialog or other nested loop raises it to 2, which means
    // that some caller is still waiting on the stack for it to return.
    return !closed_ && !inTick_ && heartbeat_.Tag() <= 0 && !QApplication::activeModalWidget() &&
           QThread::currentThread()->loopLevel() <= 1;
}

namespace {
// Set while a modal window is being shown: its show handlers may let events
// through before the window's own loop begins, and a window hidden then
// would run that loop hidden, where no one could end it any more.
const char* const kBeingShown = "vxBeingShown";
}  // namespace

void TPfmMain::CloseWaitingWindows()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window still being shown is passed over. The end timer calls again, so it is hidden in
        // a later round, once its own loop is running.
        if (window == this || !window->isVisible() || window->property(kBeingShown).toBool()) continue;
        const auto* status = dynamic_cast<TPVxStatusDialog*>(window);
        // Hiding a QDialog ends its exec() loop, so the code that opened it returns and the stack
        // can unwind. A status dialog that is not modal is hidden only while it waits for an
        // answer, since otherwise it shows work in progress.
        if (window->isModal() || (status && status->Waiting()) || qobject_cast<QMenu*>(window)) window->hide();
    }
}

// Called with true when a modal window starts to show and with false when that is over. The mark
// it sets on the window is what CloseWaitingWindows reads. During an automation command with no
// one at the screen it also arranges for the run to end.
void TPfmMain::WatchModalWindow(QWidget* window, bool showing)
{
    if (!window->isWindow() || !window->isModal() || window == this) return;
    if (!showing) {
        window->setProperty(kBeingShown, false);
        return;
    }
    window->setProperty(kBeingShown, true);
    // Progress windows are work under way, not questions.
    if (dynamic_cast<TPVxStatusDialog*>(window) || automationCode_ == acNone) return;
    // NoOneAtTheScreen is optional, and without it someone is assumed to be there. Unattended and
    // burn test runs are not ended from here.
    if (!NoOneAtTheScreen || !NoOneAtTheScreen() || TPVxUserData().IsUnattendedOrBurnTest()) return;
    // Ended once the window's showing is over.
    vxui::RunOnMainThread([this, title = window->windowTitle().toStdString()] { EndForUnansweredWindow(title); });
}

// A verb that did its work ends as it did, whenever an end signal came:
// its outputs are in place (one due after the signal is refused, and the
// verb fails). One that committed its work succeeded, whatever came after.
int TPfmMain::ExitStatus() const
{
    // Comes before the signal and the failure flags, so committed work reports 0 even when a crash
    // or signal followed.
    if (outcomeFixed_) return 0;
    const int signal = EndSignal();
    const bool verbSucceeded = automationCode_ != acNone && verbDone_ && !automationFailed_ && !endedByCrash_;
    // Signal 15 without a finished verb gives 128 + 15 = 143. If the verb had done its work
    // without failing, the same signal gives 0, and a failure without a signal gives 1.
    if (signal && !verbSucceeded) return 128 + signal;
    return automationFailed_ || endedByCrash_ ? 1 : 0;
}

// The data modules' log, boxes and progress windows go through the window.
void TPfmMain::BindDataModules()
{
    TVxLogSink sink = [this](TVxLogLevel level, const std::string& text) {
        // Indexed by the numeric value of TVxLogLevel, so the entries must follow the order of
        // that enumeration, from critical down to debug.
        static const int levels[] = {llCritical, llError, llWarning, llInfo, llDebug};
        const int mapped = levels[static_cast<int>(level)];
        Log(mapped, text);
        // A verb's log keeps the reasons of its failures (a backup's gbak
        // error), not the engines' progress.
        if (mapped >= llError)
            AppendToAutomationLog({DateTimeToStrUS(Now()) + " Error: " + text});
    };
    auto progress = [this] { return TVxStatusDialogProgress::Create(this); };
    // A module that does not exist yet is skipped, so it has to be created before Initialize runs
    // to get its log and progress windows.
    if (dmBackup) {
        dmBackup->Logger = sink;
        dmBackup->MakeProgressDialog = progress;
    }
    if (dmList) {
        dmList->Logger = sink;
        dmList->MakeProgressDialog = progress;
        dmList->ProgramVersion = ProgramFileVersion();
        dmList->ChooseRestoreFile = [this](const std::string& preset) {
            return AskFile({"Restore List", dmUser ? dmUser->GetDataDir() : std::string(), preset,
                            "Roriravidev List (*.zcl)", true, false});
        };
    }
    // Passes a raw pointer that logger_ still owns, or null when there is no logger. It has to be
    // handed out again whenever logger_ is replaced, which is why Initialize binds the modules
    // after making the new one.
    if (HandOutLogger) HandOutLogger(logger_.get());
}

// ---------------------------------------------------------------- crash reporter

void TPfmMain::InstallCrashHooks()
{
    // Files that go with a crash report: the logs of the program's temporary
    // folder (no subfolders), the logger shut down first so its file is whole.
    vxcrash::SetAttachFilesHook([this] {
        if (logger_) {
            try {
                // A failure here is swallowed, since the crash report must go out even when the
                // log cannot be closed properly. The logger then stays shut down until
                // RestartLogger reopens it.
                logger_->ShutDown();
            } catch (...) {
            }
        }
        std::vector<std::string> files;
        std::error_code error;
        const std::string folder = GetProgramTempDir();
        // The folder is read once for each mask. The error code makes a folder that cannot be
        // opened yield no files instead of an exception inside the crash reporter.
        for (const char* mask : {"*-vextorial.roriravidev*", "CodeTrace.txt", "*.zsl", "*.log"})
            for (const auto& entry : std::filesystem::directory_iterator(folder, error))
                if (entry.is_regular_file() && ::fnmatch(mask, entry.path().filename().c_str(), 0) == 0)
                    files.push_back(entry.path().string());
        return files;
    });
    vxcrash::SetBeforeActHook([this](vxcrash::CrashActions& actions) {
        // A Qt timer must be stopped from its own thread, so a crash on another thread leaves the
        // timer and the configuration as they are. On the main thread automatic opening is
        // switched off, so that the next start does not go straight back into the list.
        if (vxui::IsMainThread()) {
            timer1_->stop();
            if (ConfigTree) SetConfigBool("User.AutoOpenLast", false);
        }
        // With no one at the screen the report is neither shown nor sent.
        if (TPVxUserData().IsUnattendedOrBurnTest()) {
            actions.showDialog = false;
            actions.sendByMail = false;
            actions.sendByWeb = false;
        }
    });
}

// ---------------------------------------------------------------- recovery

void TPfmMain::TellCrash(const std::string& what, const std::string& reportFile)
{
    const std::string line = "Roriravidev ran into an error: " + what + " (report: " + reportFile + ")";
    // An automation command must report its failure through its own log and exit status, so the
    // text goes to AutomationFailed and not to the lines below.
    if (automationCode_ != acNone) {
        AutomationFailed(line);
        return;
    }
    Log(llCritical, line);
    std::cerr << VisibleLogLine(line) << std::endl;
}

void TPfmMain::ExitAfterException()
{
    MarkEndedByCrash();
    timer1_->stop();
    if (ConfigTree) SetConfigBool("User.AutoOpenLast", false);
    // Must be set before the exit is requested, because FormClose reads it to decide whether the
    // list is closed.
    closingAfterCrash_ = true;
    actExitExecute();
}

void TPfmMain::ExitAndRestartAfterException()
{
    ExitAfterException();
    TPVxUserData user;
    // The new copy is started after this window has been asked to close, and "delaystart" tells it
    // that it follows a closing one. Debug and test runs and a program under a debugger are not
    // restarted.
    if (!user.IsDebugOrTest() && !IsDebuggerAttached()) StartProcess(ProgramFileName(), "delaystart");
}

// The box's Ignore "goes on with your last list". The list open at the
// error is that list: its work was cut short, so it is closed (no backup
// offer) and opened afresh, checked as at any opening, and the window shows
// it again. Left open, the newest recent entry would name the open list,
// whose opening does nothing, and the window would show no list over an
// open one. With no list open the newest recent list opens.
void TPfmMain::RecoverFromException()
{
    // This window is spared by its object name, while the other open forms are closed, since they
    // may hold data of the work that was cut short.
    CloseOpenForms(QCoreApplication::instance(), {objectName()});
    // Comes before the list is touched, because the crash hook shut the logger down and the
    // messages below would otherwise have no open log.
    ResumeAfterCrashReport();
    if (!PdmListIsOpen()) {
        OpenFirstRecentList();
        return;
    }
    // Read while the list is still open, because the path is needed after the close to open the
    // same list again.
    const std::string last = dmList->GetListPath();
    try {
        CloseList(false);
    } catch (const std::exception& error) {
        Log(llError, "The list " + last + " could not be closed after the error: " + error.what());
    }
    // Also reached when the close threw. The list is opened again only if it really is closed by
    // now; otherwise it stays as it is and the logged error tells why.
    if (!PdmListIsOpen()) OpenRecent(last);
}

void TPfmMain::ResumeAfterCrashReport()
{
    RestartLogger();
    Log(llInfo, "Roriravidev goes on after an error.");
    // The crash hook stops the timer, and so does a tick that throws, so the heartbeat would stay
    // silent without this. It is not started before the first showing or after the close.
    if (heartbeatStarted_ && !closed_) timer1_->start();
}
