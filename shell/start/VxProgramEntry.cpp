// The program's entry. Start-up runs on the main thread before the message
// loop; any failure creating a form propagates to the crash reporter.
#include "shell/start/VxProgramEntry.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxProgramData.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Processes.h"
#include "platform/ui/ApplicationStart.h"
#include "platform/ui/Display.h"
#include "platform/ui/MessageBox.h"
#include "session/backup/VxSafeFiles.h"
#include "shell/start/TPdgSplash.h"
#include "shell/start/VxCommandLine.h"
#include "shell/verbs/VxAutomationCommand.h"
#include "shell/window/TPfmMain.h"

#include <QApplication>
#include <QDateTime>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

const char* const kTitle = "Vextorial Roriravidev";

// A display that answers does so at once; one that has not answered by
// then is taken for none.
constexpr std::chrono::seconds kDisplayAnswerLimit {5};

// Set once the main window has started: from then on it ends the session
// on an end signal. Before, the signal is kept and the start ends at its
// next step.
std::atomic<bool> g_windowTakesSignals {false};

void DefaultDelay()
{
    for (int i = 0; i < 50; ++i) {
        QThread::msleep(100);
        QApplication::processEvents();
    }
}

// The temporary files of killed backups, restores and compactions (in the
// program's temporary folder, the data folder and its backups, and beside
// any other target they had) go at the next start.
void RemoveLeftoversOfKilledRuns()
{
    std::vector<std::string> folders;
    const std::string data = ConfigTree ? ConfigTree->User.Locations.DataDir.GetAsString() : std::string();
    if (!data.empty()) {
        folders.push_back(data);
        folders.push_back(data + "/Backups");
    }
    RemoveLeftoversOfEndedRuns(folders);
}

}  // namespace

void ReportEndBeforeStart(const std::string& text)
{
    const std::string line = VisibleLogLine(text);
    std::cerr << line << std::endl;
    const std::string folder = GetProgramTempDir();
    if (folder.empty()) return;
    const QString stamp = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss,zzz");
    std::ofstream(folder + "/roriravidev.log", std::ios::app)
        << stamp.toStdString() << " ERROR    [MainThread] " << line << "\n";
}

std::string ScreenWarning(int width, int height)
{
    if (width >= 1024 && height >= 720) return {};
    return "****WARNING****\r\n\nYour current screen resolution of " + std::to_string(width) + " x " +
           std::to_string(height) + " does not meet" + "\r\n" +
           "the minimum requirements for running Vextorial Roriravidev!" + "\r\n\n" +
           "This may cause undesired results, and could prevent you" + "\r\n" +
           "from using some features in Roriravidev." + "\r\n\n" +
           "Please adjust your resolution to 1024 x 720 or higher for" + "\r\n" + "optimal use." + "\r\n\n" +
           "Contact Vextorial Customer Services for assistance or more" + "\r\n" + "information.";
}

bool X11WindowExists(const std::string& title)
{
    if (qgetenv("DISPLAY").isEmpty()) return false;
    std::string tree;
    if (!vxos::ReadProgramOutput({"xwininfo", "-root", "-tree"}, 5000, tree)) return false;
    // Lines read: 0x1200003 "Title": ("class" "Class")  800x600+0+0 ...
    const QString quoted = "\"" + QString::fromStdString(title) + "\":";
    for (const QByteArray& line : QByteArray::fromStdString(tree).split('\n'))
        if (QString::fromUtf8(line).contains(quoted)) return true;
    return false;
}

int CheckCommandLine(const std::vector<std::string>& arguments)
{
    const TPVxUserData user;
    const std::vector<std::string> queued = ParseStartupSwitches(arguments).queued;
    const std::string usage = VerbUsageError(queued, user.IsSupportMode());
    if (!usage.empty()) {
        std::cerr << usage << std::endl;
        return 2;
    }
    const std::string mode = TPVxUserData::RunModeText(user.GetRunMode());
    const std::string refusal = VerbRunModeRefusal(queued, mode, user.IsSupportMode());
    if (refusal.empty()) return 0;
    ReportEndBeforeStart(refusal);
    return 1;
}

std::string UnreachableDisplayText(const std::string& display)
{
    return "Unable to reach the display " + display + " named by DISPLAY: Roriravidev ended.";
}

std::string StalledDisplayText(const std::string& display)
{
    return "The display " + display + " named by DISPLAY did not complete the connection within " +
           std::to_string(vxui::kDisplayConnectLimit.count()) + " seconds: Roriravidev ended.";
}

TScreen ScreenOfRun()
{
    const auto value = [](const char* name) { return std::string(std::getenv(name) ? std::getenv(name) : ""); };
    const std::string display = value("DISPLAY");
    // The caller chose the platform, or a Wayland session is there: Qt is left to it.
    if (!value("QT_QPA_PLATFORM").empty() || !value("WAYLAND_DISPLAY").empty()) return TScreen::Given;
    if (display.empty()) return TScreen::None;
    return vxui::XDisplayAnswers(display, kDisplayAnswerLimit) ? TScreen::Given : TScreen::Unreachable;
}

int ChooseScreen(const std::vector<std::string>& arguments, TScreen screen)
{
    if (screen == TScreen::Given) return 0;
    const TPVxUserData user;
    if (screen == TScreen::Unreachable && !user.IsUnattendedOrBurnTest()) {
        ReportEndBeforeStart(UnreachableDisplayText(std::getenv("DISPLAY")));
        return 1;
    }
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (!user.IsUnattendedOrBurnTest()) return 0;
    const std::string refusal = NoVerbRefusal(ParseStartupSwitches(arguments).queued, user.IsSupportMode());
    if (refusal.empty()) return 0;
    ReportEndBeforeStart(refusal);
    return 1;
}

std::string SignalBeforeStartText(int signal)
{
    return "Roriravidev received signal " + std::to_string(signal) + " during its start and ended: nothing was done.";
}

int EndForSignalBeforeStart()
{
    const int signal = vxos::NotedEndSignal();
    if (!signal) return 0;
    ReportEndBeforeStart(SignalBeforeStartText(signal));
    return 128 + signal;
}

void EndSessionOnSignal(int signal)
{
    if (g_windowTakesSignals && PfmMain) {
        PfmMain->EndSessionOnSignal(signal);
        return;
    }
    // A box of the start waiting for an answer goes, so the start comes to
    // its next step, where the kept signal ends it.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isModal() && window->isVisible()) window->hide();
}

int EndForLostDisplay()
{
    const char* display = std::getenv("DISPLAY");
    const std::string name = display ? display : "";
    int status = 1;
    // Before the window's start its log is not there yet.
    if (PfmMain && PfmMain->Logger())
        status = PfmMain->EndForLostDisplay(name);
    else
        ReportEndBeforeStart(LostDisplayText(name));
    // Nothing this run made half is left in place of an output.
    vxos::RemoveStagedFiles();
    return status;
}

std::string LostDisplayText(const std::string& display)
{
    return "The display " + display + " went away: Roriravidev ended.";
}

namespace {

// Steps 2 to 6, before any form is made: the status the run ends with
// when one of them stops it.
std::optional<int> StopBeforeForms(const std::vector<std::string>& arguments, const TProgramEntryHooks& hooks,
                                   TPdgSplash& splash, const TPVxUserData& user)
{
    // 2.
    if (HasDelayStart(arguments)) {
        splash.SetStatus("Restarting...");
        hooks.delayStart ? hooks.delayStart() : DefaultDelay();
    }
    // 4. Unattended runs need no screen, and no one would answer the box.
    splash.SetStatus("Checking system status");
    if (QScreen* screen = user.IsUnattendedOrBurnTest() ? nullptr : QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        std::string warning = ScreenWarning(size.width(), size.height());
        if (!warning.empty() &&
            vxui::MessageDlg(warning, vxui::MsgDlgType::mtWarning, vxui::mbCancel | vxui::mbIgnore) == vxui::mrCancel) {
            ReportEndBeforeStart("The screen of " + std::to_string(size.width()) + " x " +
                                 std::to_string(size.height()) + " is below 1024 x 720: Roriravidev ended.");
            return 1;
        }
    }
    // 5.
    QApplication::setApplicationName(kTitle);
    splash.SetStatus("Initializing main");
    // 6.
    auto windowExists = hooks.windowExists ? hooks.windowExists : X11WindowExists;
    if (windowExists("Vextorial Roriravidev Installer (32 bit)")) {
        vxui::MessageDlg("Please don't run Roriravidev while the installer is being extracted!",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK);
        return 0;
    }
    if (windowExists("Vextorial Roriravidev - Installaware Wizard")) {
        vxui::MessageDlg("Please don't run Roriravidev while the installer is running!", vxui::MsgDlgType::mtWarning,
                         vxui::mbOK);
        return 0;
    }
    return std::nullopt;
}

}  // namespace

int RunProgramEntry(const std::vector<std::string>& arguments, const TProgramEntryHooks& hooks)
{
    TPVxUserData user;
    // 1.
    TPdgSplash splash;
    splash.show();
    splash.SetStatus("Initializing application");
    const std::optional<int> stopped = StopBeforeForms(arguments, hooks, splash, user);
    // Whatever a box of the start was answered.
    if (const int ended = EndForSignalBeforeStart()) return ended;
    if (stopped) return *stopped;
    // 7 to 16.
    TVxApplication application;
    if (hooks.registerForms) hooks.registerForms(application);
    TVxApplication::THooks creation;
    creation.setStatus = [&splash](const std::string& text) { splash.SetStatus(text); };
    creation.configure = hooks.configure;
    creation.isUnattendedOrBurnTest = [&user] { return user.IsUnattendedOrBurnTest(); };
    try {
        application.CreateAll(creation);
    } catch (const EVxPrivateCopyError& e) {
        // No room in the temporary folder (full, or past the file size
        // limit): the program cannot start, and says why.
        ReportEndBeforeStart(std::string(e.what()) + ": Roriravidev ended.");
        application.FreeAll();
        return 1;
    }
    RemoveLeftoversOfKilledRuns();
    // 17.
    splash.SetStatus("Starting up");
    if (!PfmMain) return 1;
    PfmMain->Initialize(arguments);
    // 18. The window ends the session on a signal from here; one that came
    // during the start ends it now, and its loop is not begun.
    g_windowTakesSignals = true;
    if (const int signal = vxos::NotedEndSignal()) PfmMain->EndSessionOnSignal(signal);
    splash.hide();
    int status = 0;
    if (!PfmMain->SessionEnded()) {
        PfmMain->show();
        status = hooks.messageLoop ? hooks.messageLoop() : QApplication::exec();
    }
    if (status == 0 && PfmMain) status = PfmMain->ExitStatus();
    // 19.
    if (hooks.afterLoop) hooks.afterLoop();
    application.FreeAll();
    g_windowTakesSignals = false;
    return status;
}
