// The main window's menu commands that are not about opening lists: the
// View and Help commands, the Explore commands, the key handling, the tab
// change, the to-do panel and the commands whose dialogs belong to
// subsystems that are not part of this build (those say so and do nothing).
#include "shell/window/TPfmMain.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxCommandLine.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

}  // namespace

void TPfmMain::BindCommands()
{
    auto bind = [this](const char* name, void (TPfmMain::*command)()) {
        QObject::connect(Action(name), &QAction::triggered, this, [this, command] { (this->*command)(); });
    };
    bind("actBackupList", &TPfmMain::actBackupListExecute);
    bind("actRollback", &TPfmMain::actRollbackExecute);
    bind("actTaskCloseIssue", &TPfmMain::actTaskCloseIssueExecute);
    bind("actTaskPrintReports", &TPfmMain::actTaskPrintReportsExecute);
    bind("actTaskPruneRecords", &TPfmMain::actTaskPruneRecordsExecute);
    bind("actTaskProcessWebUpdates", &TPfmMain::actTaskProcessWebUpdatesExecute);
    bind("actTaskRecalculateRenewalDates", &TPfmMain::actTaskRecalculateRenewalDatesExecute);
    bind("actTaskEarnedIncome", &TPfmMain::actTaskEarnedIncomeExecute);
    bind("actEstimateIncome", &TPfmMain::actEstimateIncomeExecute);
    bind("actCompactList", &TPfmMain::actCompactListExecute);
    bind("actAutoSearch", &TPfmMain::actAutoSearchExecute);
    bind("actFullListPath", &TPfmMain::actFullListPathExecute);
    bind("actViewBanded", &TPfmMain::actViewBandedExecute);
    bind("actExploreMyCirc", &TPfmMain::actExploreMyCircExecute);
    bind("actExploreTemp", &TPfmMain::actExploreTempExecute);
    bind("actSupportedPrinterList", &TPfmMain::actSupportedPrinterListExecute);
    bind("actPrinterSetup", &TPfmMain::actPrinterSetupExecute);
    bind("actHelpViewReleaseNotes", &TPfmMain::actHelpViewReleaseNotesExecute);
    bind("actExportAsCSV", &TPfmMain::actExportAsCSVExecute);
    bind("actExportList", &TPfmMain::actExportListExecute);
    bind("actDownloadUpdate", &TPfmMain::actDownloadUpdateExecute);
    bind("actPreReleaseDownload", &TPfmMain::actPreReleaseDownloadExecute);
    bind("actContactVextorial", &TPfmMain::actContactVextorialExecute);
    bind("actKnowledgeBase", &TPfmMain::actKnowledgeBaseExecute);
    bind("actRemoteSupport", &TPfmMain::actRemoteSupportExecute);
    bind("actHelpAbout", &TPfmMain::actHelpAboutExecute);
    bind("actPostalOneWebsite", &TPfmMain::actPostalOneWebsiteExecute);
    BindSupportCommands();
    // The run-once Test items have no operation.
    QObject::connect(postalOneMenu_, &QMenu::aboutToShow, this, [this] { actPostalOneExecute(); });
}

void TPfmMain::actTaskPrintReportsExecute()
{
    IReportService* reports = NeighbourServices().reports;
    if (!reports || !reports->RunsReports()) {
        ReportNotAvailable("Reports", "Report printing");
        return;
    }
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose to Print Reports");
    bool submitPrintToMail = false;
    reports->PrepareReports(submitPrintToMail);
    if (submitPrintToMail)
        Action("actSubmitPTM")->trigger();
}

void TPfmMain::actTaskEarnedIncomeExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose Task > Calculate Income");
    IIncomeService* income = NeighbourServices().income;
    if (!income) {
        ReportNotAvailable("Calculate Income", "The income bookkeeping");
        return;
    }
    income->CalculateIncome(this, UserName());
    SetListOpenState(true);
}

void TPfmMain::actEstimateIncomeExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    IIncomeService* income = NeighbourServices().income;
    if (!income) {
        ReportNotAvailable("Estimate Income", "The income bookkeeping");
        return;
    }
    if (!PdmListIsOpen()) return;
    income->EstimateIncome(this);
    SetListOpenState(true);  // Calculate Income may be due now
}

void TPfmMain::ReportNotAvailable(const std::string& command, const std::string& subsystem)
{
    std::string line = command + " is not available: " + subsystem + " is not part of this build of Roriravidev.";
    Log(llWarning, "User " + UserName() + " chose " + command + "; " + line);
    vxui::MessageDlg(line, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
}

// ---------------------------------------------------------------- Task

void TPfmMain::actTaskCloseIssueExecute()
{
    ICloseIssueService* closeIssue = NeighbourServices().closeIssue;
    if (!closeIssue) {
        ReportNotAvailable("Close Issue", "The close of issue");
        return;
    }
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose to Close Issue");
    DisableTaskCommands();
    SetListOpenState(false);
    closeIssue->RunCloseIssue();
    RefreshWindowState();
    EnableTaskCommands();
    activateWindow();
    // The close told the user the log files would follow its failed servicing.
    if (closeIssue->ServiceFailed())
        if (QAction* send = Action("actSendLogFiles")) send->trigger();
}

void TPfmMain::PostWebPayments()
{
    if (ISubscriberService* subscribers = NeighbourServices().subscribers)
        subscribers->PostWebPayments();
    else
        ReportNotAvailable("Process Web Updates", "The subscriber screen");
}

void TPfmMain::actTaskProcessWebUpdatesExecute()
{
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose Task > Process Web Updates");
    PostWebPayments();
}

void TPfmMain::actTaskRecalculateRenewalDatesExecute()
{
    ISubscriberService* subscribers = NeighbourServices().subscribers;
    if (!subscribers) {
        ReportNotAvailable("Recalculate Expiration Dates", "The subscriber screen");
        return;
    }
    THeartbeatPause<TPfmMain> pause(*this);
    Log(llInfo, "User " + UserName() + " chose Task > Recalculate Expiration Dates");
    if (!subscribers->RecalculateRenewalDates()) return;
    ResetFrames();
    RefreshWindowState();
    EnableTaskCommands();
    activateWindow();
}

void TPfmMain::ResetFrames()
{
    if (auto* frames = NeighbourServices().listConfig) frames->ResetFrames(pc_);
}

void TPfmMain::DisableTaskCommands()
{
    for (const char* name : {"actTaskCloseIssue", "actTaskPrintReports", "actSmartSampling"})
        Action(name)->setEnabled(false);
}

void TPfmMain::EnableTaskCommands()
{
    for (const char* name : {"actTaskCloseIssue", "actTaskPrintReports", "actSmartSampling"})
        Action(name)->setEnabled(true);
}

// The to-do panel follows the list: the panel with its Close Issue and
// Reports buttons; the Smart Sampling button follows its action.
void TPfmMain::SetToDoButtonsEnabled(bool enabled)
{
    toDoList_->setEnabled(enabled);
    for (const char* name : {"actTaskCloseIssue", "actTaskPrintReports"})
        if (auto* button = toDoList_->findChild<QPushButton*>(QString("bb") + name)) button->setEnabled(enabled);
}

// ---------------------------------------------------------------- PostalOne!

void TPfmMain::actPostalOneExecute()
{
    if (!PdmListIsOpen() || !ConfigTree) return;
    if (GetConfigBool("List.MailXML.Periodical.Authorized") || GetConfigBool("List.MailXML.Standard.Authorized")) return;
    vxui::MessageDlg(
        "Electronic Documentation (eDoc) allows you to submit postage statements over the Internet, saving you from "
        "the hassle of printing, signing and delivering printed copies with each mailing.\r\n\nContact Vextorial at " +
            dmProgram->GetVextorialPhone() + " or " + dmProgram->GetVextorialSupportEmail() +
            "to learn how you can begin using eDoc!\r\n\nThis list is not authorized for eDoc submissions.",
        vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
}

void TPfmMain::actPostalOneWebsiteExecute()
{
    Log(llInfo, "User " + UserName() + " chose PostalOne! > PostalOne! Website");
    OpenOnDesktop(GetConfigString("Machine.Services.PostalOneURL"));
}

// ---------------------------------------------------------------- View

void TPfmMain::actAutoSearchExecute()
{
    bool on = Action("actAutoSearch")->isChecked();
    SetConfigBool("User.AutoSearch", on);
    Log(llInfo, "User " + UserName() + " toggled auto search to " + (on ? "True" : "False"));
}

void TPfmMain::actFullListPathExecute()
{
    bool on = Action("actFullListPath")->isChecked();
    SetConfigBool("User.FullListPath", on);
    Log(llInfo, "User " + UserName() + " toggled view full list path to " + (on ? "True" : "False"));
    RefreshCaption();
}

void TPfmMain::actViewBandedExecute()
{
    SetConfigBool("User.View.AddressGrid.Banded", Action("actViewBanded")->isChecked());
    RefreshMenus();
}

// ---------------------------------------------------------------- Tools and Help

bool TPfmMain::OpenOnDesktop(const std::string& path)
{
    if (OpenDocument) return OpenDocument(path);
    return vxui::OpenOnDesktop(path, this);
}

void TPfmMain::actExploreMyCircExecute()
{
    std::string folder = dmUser->GetDataDir();
    Log(llInfo, "User " + UserName() + " chose Tools > Explore My Roriravidev (" + folder + ")");
    OpenOnDesktop(folder);
}

void TPfmMain::actExploreTempExecute()
{
    std::string folder = GetProgramTempDir();
    Log(llInfo, "User " + UserName() + " chose Tools > Explore Temporary Files (" + folder + ")");
    OpenOnDesktop(folder);
}

void TPfmMain::actHelpViewReleaseNotesExecute()
{
    Log(llInfo, "User " + UserName() + " chose Help > View Release Notes");
    OpenOnDesktop(dmProgram->ProgramFolder() + "/ReleaseNotes.rtf");
}

std::vector<std::string> TPfmMain::SupportedPrinterLines(const std::vector<std::string>& classList)
{
    std::vector<std::string> lines = {
        "Vextorial Roriravidev supports printing bar-coded mailing labels to Laser Printers, Ink Jet Printers, CSV "
        "and a few other file formats, and the following Thermal and Impact Printer models:",
        ""};
    // The models are the drivers listed under the thermal (bar code) and
    // impact (dot matrix) classes, tab-led; a model line marked with "*"
    // counts wherever it stands.
    std::string printerClass;
    for (const std::string& line : classList) {
        if (!line.empty() && line.back() == ':') printerClass = line;
        if (line.size() < 2 || line[0] != '\t') continue;
        const bool marked = line[1] == '*';
        if (!marked && printerClass != "Bar Code:" && printerClass != "Dot Matrix:") continue;
        if (line.size() >= 9 && Upper(line.substr(line.size() - 8)) == "IMB FONT") continue;
        if (line.find("7202e") != std::string::npos) continue;
        lines.push_back(Trim(line.substr(marked ? 2 : 1)));
    }
    return lines;
}

void TPfmMain::actPrinterSetupExecute()
{
    if (!ChoosePrinters) {
        ReportNotAvailable("Configure Printers", "The printing front end");
        return;
    }
    ChoosePrinters(PdmListIsOpen(), TPVxUserData().IsSupportMode());
}

void TPfmMain::actSupportedPrinterListExecute()
{
    if (!PrinterClassList) {
        ReportNotAvailable("Supported Printer List", "The label print engine");
        return;
    }
    std::string text;
    for (const std::string& line : SupportedPrinterLines(PrinterClassList())) text += line + "\r\n";
    vxui::MessageDlg(text, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
}

// ---------------------------------------------------------------- tabs and keys

void TPfmMain::FocusFinderQuery()
{
    if (auto* query = pc_->widget(0)->findChild<QWidget*>("teQuery")) query->setFocus();
}

void TPfmMain::pcChange(int index)
{
    if (index == 0) FocusFinderQuery();
}

void TPfmMain::ShowNeighbourTab(int step)
{
    const int count = pc_->count();
    int index = pc_->currentIndex() + step;
    if (step < 0) {
        if (index < 0) index = count - 1;
        while (index > 0 && !pc_->isTabVisible(index)) --index;
    } else {
        if (index >= count) index = 0;
        while (index < count && !pc_->isTabVisible(index)) ++index;
        if (index >= count) index = 0;
    }
    // Shown without the tab-change handling.
    const QSignalBlocker quiet(pc_);
    pc_->setCurrentIndex(index);
    if (index == 0) FocusFinderQuery();
}

bool TPfmMain::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    const Qt::KeyboardModifiers held = modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    restoreFromTempDir_ = held == (Qt::ControlModifier | Qt::AltModifier);
    if (held != Qt::ControlModifier || !pc_->isVisible()) return false;
    if (key == Qt::Key_PageUp) {
        ShowNeighbourTab(-1);
        return true;
    }
    if (key == Qt::Key_PageDown) {
        ShowNeighbourTab(+1);
        return true;
    }
    return false;
}

void TPfmMain::FormKeyUp(Qt::KeyboardModifiers remaining)
{
    const Qt::KeyboardModifiers held = remaining & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    restoreFromTempDir_ = held == (Qt::ControlModifier | Qt::AltModifier);
}

// Key preview: the window sees every key of its own widgets before the
// focused control does.
bool TPfmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::ShowToParent)
        if (auto* widget = qobject_cast<QWidget*>(watched)) WatchModalWindow(widget, event->type() == QEvent::Show);
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (event->type() == QEvent::KeyRelease) {
                FormKeyUp(key->modifiers());
            } else if (FormKeyDown(key->key(), key->modifiers())) {
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}
