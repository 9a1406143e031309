// The main window's support and test commands: the run-mode switches, the
// forced working date, the Properties Editor, the Java paths, Get CDS and
// the one-off tests of the Test menu.
#include "shell/window/TPfmMain.h"

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/TPdgPropertyEditor.h"
#include "foundation/forms/VxMruUnit.h"
#include "foundation/forms/VxSounds.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"
#include "shell/start/VxCommandLine.h"

#include <QAction>

#include <algorithm>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QStandardPaths>

#include <cstdlib>
#include <stdexcept>

namespace {

// The shared test for a support mode. SwitchedRunMode uses it to decide whether to turn support
// off, and PreparePropertyEditor to choose the editor's user mode. A new support mode has to be
// added here, or both will treat it as ordinary user mode.
bool SupportRunMode(int mode)
{
    return mode == TPVxUserData::rmOn || mode == TPVxUserData::rmBurnTest || mode == TPVxUserData::rmDebug ||
           mode == TPVxUserData::rmTest;
}

void Inform(const std::string& text, QWidget* owner)
{
    vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, owner);
}

}  // namespace

void TPfmMain::BindSupportCommands()
{
    // Looks the action up by name once, at binding time, and captures the member pointer by value
    // because the lambda outlives this method. Passing this as the context object makes Qt drop
    // the connection when the window is destroyed.
    auto bind = [this](const char* name, void (TPfmMain::*command)()) {
        QObject::connect(Action(name), &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    bind("actVextorialMode", &TPfmMain::actVextorialModeExecute);
    bind("actBurnTestMode", &TPfmMain::actBurnTestModeExecute);
    bind("actDebugMode", &TPfmMain::actDebugModeExecute);
    bind("actForceDate", &TPfmMain::actForceDateExecute);
    bind("actEditConfig", &TPfmMain::actEditConfigExecute);
    bind("actFullJavaPath", &TPfmMain::actFullJavaPathExecute);
    bind("actTestGetCDS", &TPfmMain::actTestGetCDSExecute);
    bind("actTestJavaPath", &TPfmMain::actTestJavaPathExecute);
    bind("actTestThrowException", &TPfmMain::actTestThrowExceptionExecute);
    bind("actTestPythonReport", &TPfmMain::actTestPythonReportExecute);
    bind("actTestFakeShutdown", &TPfmMain::actTestFakeShutdownExecute);
    bind("actTestJava", &TPfmMain::actTestJavaExecute);
    bind("actTestPostPayment", &TPfmMain::actTestPostPaymentExecute);
    // The online service is looked up on each click, not at binding time, so the command follows
    // whatever service is present at that moment.
    QObject::connect(Action("actTestTerminateSecureComm"), &QAction::triggered, this, [this] {
        if (auto* online = NeighbourServices().online)
            online->TerminateSecureComm();
        else
            ReportNotAvailable("Terminate Secure Communications", "The online service");
    });
    // The print tests belong to the printing front end, set by the program entry.
    auto bindHook = [this](const char* name, std::function<void()> TPfmMain::*hook, const char* command) {
        // Captures a pointer to the hook member, not the function stored in it. The hook is
        // therefore tested on each click, and the program entry may set it after the commands are
        // bound.
        QObject::connect(Action(name), &QAction::triggered, this, [this, hook, command] {
            if (this->*hook)
                (this->*hook)();
            else
                ReportNotAvailable(command, "The print tests");
        });
    };
    bindHook("actChooseTestPrinters", &TPfmMain::ChooseTestPrinters, "Choose Test Printers");
    bindHook("actPrintTestXML", &TPfmMain::PrintTestXml, "Print test.xml");
    bindHook("actPrintTestLabel", &TPfmMain::PrintTestLabels, "Print Test Label");
    bindHook("actPrintTestReport", &TPfmMain::PrintTestReport, "Print Test Report");
}

// ---------------------------------------------------------------- run modes

int TPfmMain::SwitchedRunMode(const std::string& command, int mode)
{
    // Any support mode switches to rmOff, not just rmOn: from rmDebug the result is rmOff, and a
    // second use gives rmOn, not rmDebug again.
    if (command == "actVextorialMode") return SupportRunMode(mode) ? TPVxUserData::rmOff : TPVxUserData::rmOn;
    // Leaving burn test goes back to rmOn, so support stays on. From rmOff this command enters
    // burn test directly, without passing through rmOn.
    if (command == "actBurnTestMode") return mode == TPVxUserData::rmBurnTest ? TPVxUserData::rmOn : TPVxUserData::rmBurnTest;
    // rmTest counts as debug here, so the command takes both rmTest and rmDebug to rmOn; every
    // other mode goes to rmDebug.
    if (command == "actDebugMode")
        return mode == TPVxUserData::rmDebug || mode == TPVxUserData::rmTest ? TPVxUserData::rmOn : TPVxUserData::rmDebug;
    // An unknown command name leaves the mode as it was, so the names passed by the Execute
    // methods must match the strings above exactly.
    return mode;
}

void TPfmMain::SwitchRunMode(const char* command, bool logged)
{
    TPVxUserData user;
    user.SetRunMode(SwitchedRunMode(command, user.GetRunMode()));
    // The mode is read again after being set, so the log shows what the user data now reports, not
    // what was requested.
    if (logged)
        Log(llInfo, "User " + UserName() + " set Vextorial Mode to " + TPVxUserData::RunModeText(user.GetRunMode()));
    RefreshMenus();
}

void TPfmMain::actVextorialModeExecute() { SwitchRunMode("actVextorialMode", true); }

void TPfmMain::actBurnTestModeExecute() { SwitchRunMode("actBurnTestMode", false); }

void TPfmMain::actDebugModeExecute() { SwitchRunMode("actDebugMode", true); }

// ---------------------------------------------------------------- working date

void TPfmMain::actForceDateExecute()
{
    // The guard lives until the method returns, so it spans the date picker as well as the state
    // changes that follow.
    THeartbeatPause<TPfmMain> pause(*this);
    TDateTime picked = WorkingToday();
    // PickDate receives the current working date and overwrites it with the choice. A missing hook
    // and a false return both take the else branch, so cancelling the picker clears a date that
    // was already forced.
    if (PickDate && PickDate(picked)) {
        Log(llInfo, "User " + UserName() + " chose to force the date " + DateToStrUS(picked));
        SetWorkingDate(true, picked);
        // A checkable action toggles itself when clicked, so both branches set the mark explicitly
        // to make it match the outcome.
        Action("actForceDate")->setChecked(true);
    } else {
        Log(llInfo, "User " + UserName() + " chose to clear the forced date");
        SetWorkingDate(false, 0);
        Action("actForceDate")->setChecked(false);
    }
    SetListOpenState(PdmListIsOpen());
}

// ---------------------------------------------------------------- configuration

void TPfmMain::PreparePropertyEditor(TPdgPropertyEditor& editor) const
{
    // The editor only borrows the configuration; config_ keeps ownership and must outlive the
    // editor.
    editor.Config = config_.get();
    editor.UserMode = !SupportRunMode(TPVxUserData().GetRunMode());
    // The schema is taken from the program module's folder when that module exists, otherwise from
    // the general program directory.
    editor.SchemaFile = (dmProgram ? dmProgram->ProgramFolder() : GetProgramDir()) + "/vxConfig.xml";
    // The list's keys exist only while a list is open.
    editor.ExcludedGroups.clear();
    if (!PdmListIsOpen()) editor.ExcludedGroups.push_back("List");
}

void TPfmMain::actEditConfigExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose Tools > Properties Editor");
    TPdgPropertyEditor editor(this);
    PreparePropertyEditor(editor);
    // Centres the editor on the window. With the window's centre at (800, 500) and an editor of
    // 600 by 400, whose own centre is (299, 199), the top left corner lands at (501, 301).
    editor.move(geometry().center() - editor.rect().center());
    editor.ShowModal();
    // From here on the edited settings are applied to the running window: menus, list state,
    // recent file limits and sounds. This must follow ShowModal, which is where the values may
    // change.
    RefreshMenus();
    SetListOpenState(PdmListIsOpen());
    const int size = ConfigTree ? GetConfigInt("User.MRU Size") : 0;
    // Either list may be null. The limit is kept at 1 or more, so a size of 0 or -3 gives 1;
    // without the clamp, a negative number would become a huge unsigned limit.
    for (TMostRecentFiles* recent : {mruLists_.get(), mruConnections_.get()})
        if (recent && (size < 0 || static_cast<int>(recent->GetMaxFiles()) != size))
            recent->SetMaxFiles(static_cast<unsigned>(std::max(size, 1)));
    // ConfigTree is tested first, so the key is not read without a configuration and sounds are
    // then turned off.
    if (sounds_) sounds_->Enabled = ConfigTree && GetConfigBool("User.PlaySounds");
}

// ---------------------------------------------------------------- Java

// A Java folder on the PATH as the runtime's installer leaves it; else the
// java program the PATH finds, followed to its real file (a packaged
// runtime is linked from /usr/bin).
void TPfmMain::actFullJavaPathExecute()
{
    std::string java = FindJavaRuntime("java");
    if (java.empty()) {
        const QString found = QStandardPaths::findExecutable("java");
        if (!found.isEmpty()) java = QFileInfo(found).canonicalFilePath().toStdString();
    }
    Inform(java.empty() ? "No Java runtime was found on the PATH." : "Full path to java is: " + java, this);
}

void TPfmMain::actTestJavaPathExecute()
{
    const char* path = std::getenv("PATH");
    const TVxLines folders = SplitString(path ? path : "", false, ":");
    // Only the one matching PATH entry is examined. With "/usr/bin:/opt/Java/bin" that is
    // "/opt/Java/bin"; with no match the command ends without a message.
    const int index = IndexOfContainingText("Java", folders);
    if (index < 0) return;
    const std::string folder = folders[index];
    auto reparse = [this](const std::string& link) {
        std::string target;
        if (GetReparseTarget(link, target))
            Inform(link + " maps to print name " + target + " and substitute name " + target, this);
        else
            vxui::MessageDlg("Failed to obtain reparse point information for " + link, vxui::MsgDlgType::mtError,
                             vxui::mbOK, this);
    };
    // The checks run from the folder inward and stop at the first link found. The java program
    // itself is examined only when its folder is neither a junction nor a symbolic link.
    if (IsJunction(folder)) {
        Inform(folder + " is a Junction.", this);
        reparse(folder);
        return;
    }
    Inform(folder + " is not a Junction.", this);
    if (IsSymbolicLink(folder)) {
        Inform(folder + " is a SymLink.", this);
        return;
    }
    const std::string program = folder + "/java";
    if (IsSymbolicLink(program)) {
        Inform(program + " is a SymLink.", this);
        reparse(program);
    } else {
        Inform(program + " is not a SymLink.", this);
    }
}

// ---------------------------------------------------------------- Test menu

std::vector<std::string> TPfmMain::CdsLines(const std::vector<std::string>& lines, bool listOpen, int listId,
                                            int siteId)
{
    // Builds the text without touching the window or the service. An open list with ID 42 and no
    // lines gives "CDS subscriptions for List ID:42" followed by "   None".
    std::vector<std::string> text;
    text.push_back(listOpen ? "CDS subscriptions for List ID:" + std::to_string(listId)
                            : "All CDS subscriptions for Site:" + std::to_string(siteId));
    for (const std::string& line : lines) text.push_back("        " + line);
    if (lines.empty()) text.push_back("   None");
    return text;
}

void TPfmMain::actTestGetCDSExecute()
{
    const bool open = PdmListIsOpen();
    // The list's keys exist only while a list is open, so the ID is read only then.
    const int listId = open ? GetConfigInt("List.ID") : 0;
    std::vector<std::string> queued;
    // With no list open, -1 is passed in place of a list ID, matching the site-wide heading from
    // CdsLines. Without an online service the result stays empty and is shown as None.
    if (auto* online = NeighbourServices().online) queued = online->GetCommandLines(open ? listId : -1);
    const std::vector<std::string> lines = CdsLines(queued, open, listId, ConfigTree ? GetConfigInt("User.SiteID") : 0);
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    Inform(text + "\r\nThe preceding information has been copied to the Windows clipboard in case you want to paste "
                  "it somewhere.",
           this);
}

void TPfmMain::actTestThrowExceptionExecute()
{
    // Reaches the program's exception handling and the crash reporter.
    throw std::domain_error("Division by zero");
}

void TPfmMain::actTestPythonReportExecute()
{
    if (!PfmPythonReport) return;
    // Modality has to be set before show, since Qt ignores a change on a visible window. Unlike
    // ShowModal in the Properties Editor command, show returns at once.
    PfmPythonReport->setWindowModality(Qt::ApplicationModal);
    PfmPythonReport->show();
}

void TPfmMain::actTestFakeShutdownExecute() { EndSession(); }

void TPfmMain::actTestJavaExecute()
{
    // The open list is checked before the hook, so without a list the user gets this warning even
    // when electronic documentation is not available.
    if (!PdmListIsOpen()) {
        vxui::MessageDlg("Testing the connection to PostalOne! requires you to open a list first(Preferably one "
                         "that's already configured for PostalOne! eDoc submission).",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    if (TestEDocCommunicator)
        TestEDocCommunicator();
    else
        ReportNotAvailable("Test ability to run Java eDoc program", "Electronic documentation");
}

void TPfmMain::actTestPostPaymentExecute()
{
    // The hook may be unset, and calling an empty std::function would throw, so that case is
    // reported to the user instead.
    if (PostTestPayment)
        PostTestPayment();
    else
        ReportNotAvailable("Post a Payment", "The subscriber screen");
}
