// The program's start (see ProgramMain.h). The application object reports
// every exception that reaches the event loop to the crash reporter and then
// lets the main window recover: end, end and restart, or go on with the
// last list.
#include "shell/start/ProgramMain.h"
#include "closeissue/run/CloseAddressSteps.h"
#include "closeissue/run/CloseReportSteps.h"
#include "closeissue/run/CloseSortSteps.h"
#include "closeissue/run/CloseSubscriberSteps.h"
#include "closeissue/counts/InsertsPerRoute.h"
#include "closeissue/sortinput/SortArchive.h"
#include "closeissue/dialog/TCloseIssueService.h"
#include "closeissue/run/TCloseRunSteps.h"
#include "closeissue/run/TCloseRun.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/sampling/TPdmSmartSampling.h"
#include "listconfig/setup/TListConfigService.h"
#include "platform/crash/CrashReport.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/fb/VxFBLinkFolders.h"
#include "platform/os/OutputGate.h"
#include "platform/os/Signals.h"
#include "platform/registry/Registry.h"
#include "platform/ui/ApplicationStart.h"
#include "platform/ui/MainThread.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/TutReportParser.h"
#include "reports/engine/questions/TPdgReportQuestions.h"
#include "reports/engine/runner/ReportEntryPoints.h"
#include "reports/engine/runner/RunSelectedReports.h"
#include "reports/engine/runner/TPdmArchivedReports.h"
#include "reports/gather/dialog/TPdgOutputSortSelect.h"
#include "reports/gather/run/GatherReportData.h"
#include "reports/gather/run/GatherState.h"
#include "reports/gather/statements/PostageStatementData.h"
#include "reports/gather/totals/TPdgTotalsCrossTabs.h"
#include "session/backup/TPdmBackup.h"
#include "session/backup/VxSafeFiles.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmSystem.h"
#include "session/list/TPdmUser.h"
#include "session/list/VxMainConfig.h"
#include "session/python/TPfmPythonReport.h"
#include "shell/start/EDocForms.h"
#include "shell/start/ImportForms.h"
#include "shell/start/ListConfigForms.h"
#include "shell/start/OnlineForms.h"
#include "shell/start/PrintingForms.h"
#include "shell/start/ShellForms.h"
#include "shell/start/SubscriberForms.h"
#include "shell/start/VxCommandLine.h"
#include "shell/start/VxProgramEntry.h"
#include "shell/testbed/TPfmTestBed.h"
#include "shell/window/TPfmMain.h"
#include "statements/VxPostageStatements.h"

#include <QApplication>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

TPVxStatusDialog* ProgramWideStatus = nullptr;
// The tree outlives its reference: forms freed after the loop may still hold keys.
std::unique_ptr<TutConfigRootNode> g_configTree;

class TRoriravidevApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            Recover(e.what());
        } catch (...) {
            Recover("an exception of an unknown type");
        }
        return false;
    }

private:
    void Recover(const std::string& what)
    {
        auto report = vxcrash::ReportException(what, vxcrash::CurrentStack());
        if (!PfmMain) std::terminate();
        PfmMain->TellCrash(what, report.logFile);
        int choice = vxui::mrAbort;
        if (report.actions.showDialog)
            choice = vxui::MessageDlg("Roriravidev ran into an error:\r\n\n" + what +
                                          "\r\n\nA report was written to " + report.logFile +
                                          ".\r\n\nAbort ends Roriravidev, Retry ends and restarts it, "
                                          "Ignore goes on with your last list.",
                                      vxui::MsgDlgType::mtError, vxui::mbAbort | vxui::mbRetry | vxui::mbIgnore);
        // While the readiness test bed is up, it recovers first.
        if (PfmTestBed && PfmTestBed->isVisible() && choice != vxui::mrRetry) {
            if (choice == vxui::mrIgnore) {
                PfmTestBed->RecoverFromException();
                PfmMain->ResumeAfterCrashReport();
            } else {
                PfmMain->MarkEndedByCrash();
                PfmTestBed->ExitAfterException();
            }
            return;
        }
        if (choice == vxui::mrRetry)
            PfmMain->ExitAndRestartAfterException();
        else if (choice == vxui::mrIgnore)
            PfmMain->RecoverFromException();
        else
            PfmMain->ExitAfterException();
    }
};

// Qt's offscreen and minimal platforms show nothing to anyone.
bool RunsWithoutScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform == "offscreen" || platform == "minimal";
}

bool NoOneAtTheScreen()
{
    return TPVxUserData().IsUnattendedOrBurnTest() || RunsWithoutScreen();
}

void RegisterForms(TVxApplication& app)
{
    app.Register("TPdmProgram", [] {
        auto made = MakeSingleton(dmProgram);
        dmProgram->DataModuleCreate();
        return made;
    });
    app.Register("TPdmUser", [] { return MakeSingleton(dmUser); });
    app.Register("TPfmMain", [] {
        auto made = MakeSingleton(PfmMain);
        RegisterWindowSeams(PfmMain->WindowSeams());
        PfmMain->NoOneAtTheScreen = NoOneAtTheScreen;
        // "-VXRT": the readiness test bed, shown modally.
        PfmMain->RunReadinessTests = [] {
            TPfmTestBed bed(PfmMain);
            bed.exec();
        };
        return made;
    });
    app.Register("TPdmBackup", [] { return MakeSingleton(dmBackup); });
    app.Register("TPVxStatusDialog", [] {
        auto dialog = MakeSingleton(ProgramWideStatus);
        TPVxStatusDialog::SetProgramWide(ProgramWideStatus);
        return dialog;
    });
    app.Register("TPfmPythonReport", [] { return MakeSingleton(PfmPythonReport); });
    app.Register("TPdmSystem", [] {
        auto made = MakeSingleton(dmSystem);
        dmSystem->DataModuleCreate();
        return made;
    });
    app.Register("TPdmList", [] { return MakeSingleton(dmList); });
    app.Register("TPdmArchivedReports", [] {
        auto made = MakeSingleton(PdmArchivedReports, *dmList);
        PdmArchivedReports->DataModuleCreate();
        return made;
    });
    app.Register("TPdgReportQuestions", [] {
        auto made = MakeSingleton(dgReportQuestions);
        // Report runs ask their questions in this dialog; its Advanced
        // button opens the gathering's sort and select dialog.
        SetReportQuestionAsker([](TReportExecute&, const TReportQuestions& q, TvxPrintChoices& choices) {
            return dgReportQuestions && dgReportQuestions->AskQuestions(q.Title, q.AlphaReportID, false, q.NoAsk, false,
                                                                        q.PartialPrint, q.BundleText, &choices);
        });
        TPdgReportQuestions::SetAdvancedDialog(
            [](TReportExecute& exec, const std::string& title, bool sortAllowed, bool selectAllowed) {
                TPdgOutputSortSelect dialog(dgReportQuestions);
                return dialog.Execute(exec, title, sortAllowed, selectAllowed);
            });
        return made;
    });
    RegisterShellForms(app);
    RegisterSubscriberForms(app);
    RegisterPrintingForms(app);
    RegisterOnlineForms(app);
    RegisterImportForms(app);
    RegisterListConfigForms(app);
    RegisterEDocForms(app);
}

// The configuration service on the Python task window's engine, its three
// storage engines and the typed tree over it.
void Configure()
{
    auto config = std::make_unique<TvxConfig>(PfmPythonReport->peMain(), PfmPythonReport->pdv());
    config->SetSchema(GetProgramDir() + "/vxConfig.xml");
    config->AddEngine("winreg", "User", "HKCU", "SOFTWARE\\Vextorial\\Roriravidev\\");
    config->AddEngine("winreg", "Machine", "HKLM", "SOFTWARE\\Vextorial\\Roriravidev\\");
    config->AddEngine("fdbreg", "List", "", "");
    g_configTree = std::make_unique<TutConfigRootNode>(config.get());
    ConfigTree = g_configTree.get();
    dmUser->Initialize();
    PfmMain->SetConfigService(std::move(config));
}

// The smart sampling document that follows a newspaper close's history.
void FillSamplingCloseStep()
{
    CloseRunSteps().BuildSamplingXml = [](TCloseRun& run) {
        TPdmSmartSampling data(run.List ? run.List->dbcList : dmList->dbcList);
        std::string text;
        for (const std::string& line : data.BuildSamplingXml(ReadSamplingOptions())) text += line + "\n";
        if (data.ibtSmartSampling.InTransaction()) data.ibtSmartSampling.Commit();
        return text;
    };
}

// A box that only tells something: OK is its one button and it is no error.
bool OnlyTells(const vxui::MessageBoxRequest& box)
{
    return box.buttons == vxui::mbOK && box.type != vxui::MsgDlgType::mtError;
}

// The answer of a box no one can see. The unattended run modes take its
// default button, as everywhere. In any other run a box that only tells
// is logged and the run goes on; one that asks, or tells of an error,
// cannot go on as asked: the run fails with the box's text on stderr,
// takes the box's way out (Cancel, else No, else Abort) and ends.
int AnswerUnseenBox(const vxui::MessageBoxRequest& box)
{
    if (TPVxUserData().IsUnattendedOrBurnTest()) return box.defaultResult;
    std::cerr << VisibleLogLine(box.caption + ": " + box.text) << std::endl;
    const bool tells = OnlyTells(box);
    vxui::RunOnMainThread([text = box.text, tells] {
        if (!PfmMain) return;
        if (tells)
            PfmMain->NoteUnseenBox(text);
        else
            PfmMain->EndForUnansweredBox(text);
    });
    if (box.buttons & vxui::mbCancel) return vxui::mrCancel;
    if (box.buttons & vxui::mbNo) return vxui::mrNo;
    if (box.buttons & vxui::mbAbort) return vxui::mrAbort;  // the crash box: end, not restart unseen
    return box.defaultResult;
}

void AfterLoop()
{
    if (PfmMain && PfmMain->ConfigService()) PfmMain->ConfigService()->SaveTransientValues();
    ConfigTree = nullptr;
}

// The archive name of a close's output, read from the report definitions
// (the close's sort threads ask, so no shared catalog is touched): the
// output's own report's archive name; for the Postage Info rows "ZX" and
// "ZY" the current-report archive name of the report that names them.
std::string CloseArchiveName(const std::string& reportID)
{
    const std::string folder = ReportsFolder();
    std::error_code ec;
    if (reportID != "ZX" && reportID != "ZY") {
        const std::string file = folder + "qprprt" + reportID + ".xml";
        return std::filesystem::exists(file, ec) ? Trim(TutReportParser(file).GetRootAttribute("ArchiveFileName")) : "";
    }
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".xml" && entry.path().filename().string().rfind("qprprt", 0) == 0)
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    for (const std::string& file : files) {
        const TutReportParser parser(file);
        if (parser.GetRootAttribute("CurrentReportID") == reportID)
            return Trim(parser.GetRootAttribute("CurrentReportAFN"));
    }
    return "";
}

// The start's own ends: each told on stderr and in the program's log, the
// run's staged outputs removed.
vxui::TStartEnds ProgramStartEnds()
{
    vxui::TStartEnds ends;
    ends.signalled = [](int signal) {
        ReportEndBeforeStart(SignalBeforeStartText(signal));
        vxos::RemoveStagedFiles();
    };
    ends.stalled = [](const std::string& display) {
        ReportEndBeforeStart(StalledDisplayText(display));
        vxos::RemoveStagedFiles();
        return 1;
    };
    ends.lost = EndForLostDisplay;
    return ends;
}

int StartAndRun(int argc, char** argv, const std::function<void()>& beforeEntry)
{
    // A write past the file size limit or into a pipe no one reads fails
    // with its reason and is reported as every failed write is, instead of
    // ending the program.
    vxos::FailWritesWithoutSignals();
    // Before any thread starts: the end signals reach the program's own
    // end of session, not the database engine.
    vxos::RouteEndSignals([](int signal) {
        // No output is put in place after it (a backup, a printed report),
        // and a job being sent to a queue is stopped. Before the application
        // object exists the start ends at its next step.
        vxos::NoteEndSignal(signal);
        if (QCoreApplication::instance()) vxui::RunOnMainThread([signal] { EndSessionOnSignal(signal); });
    });
    PrepareEmbeddedEngine();
    // A killed run's colon-free links of a list, and its staged outputs,
    // go at the next start.
    SetLocalLinkFolderObserver(NoteTemporaryFolder);
    vxos::SetStagedFolderObserver(NoteTemporaryFolder);
    const std::vector<std::string> arguments = ArgumentsOf(argc, argv);
    if (const int refused = CheckCommandLine(arguments)) return refused;
    if (const int unreachable = ChooseScreen(arguments, ScreenOfRun())) return unreachable;
    // The report switches and the gatherers' debug folder, before any form.
    const TStartupSwitches switches = ParseStartupSwitches(arguments);
    InitReportGathering(switches.debugReports, switches.printingEnabled);

    vxcrash::Install(GetProgramTempDir());
    if (const int ended = EndForSignalBeforeStart()) return ended;
    // Qt ends the process when the display goes: the run ends first, saying why.
    vxui::TStartedApplication<TRoriravidevApplication> started(argc, argv, vxui::TScreenUse::Display,
                                                               ProgramStartEnds());
    TRoriravidevApplication& application = started.App();
    application.setApplicationName("Vextorial Roriravidev");
    vxui::SetMessageBoxSuppressed([] { return TPVxUserData().IsUnattendedOrBurnTest(); });
    if (RunsWithoutScreen()) vxui::SetMessageBoxAnswer(AnswerUnseenBox);  // a tool's own answer comes after
    TPVxStatusDialog::SetNoOneToWaitFor(NoOneAtTheScreen);
    if (beforeEntry) beforeEntry();

    TProgramEntryHooks hooks;
    hooks.registerForms = RegisterForms;
    hooks.configure = Configure;
    hooks.afterLoop = AfterLoop;
    RegisterListConfigService();
    // Owned here, gone before the application: a close it runs owns windows.
    TCloseIssueService closeIssue;
    RegisterCloseIssueService(closeIssue);
    // Report runs select and sort their records through the gathering.
    SetReportGatherer(GatherRecordsForReport);
    InstallTotalsCrossTabsDialog();
    // The postage statement runs restore a close's sort and write its statement.
    MakePostageStatementWriter = [] { return std::make_shared<TVxPostageStatements>(); };
    // Each report run rebuilds the close's insert tables for its side.
    SetInsertAssigner([](bool paper, int, const std::string&) {
        if (dmList && dmList->IsListOpen())
            inserts::AssignInsertsToRoutes(dmList->dbcList, dmList->ibtList, paper, 0,
                                           GetConfigBool("List.PostalSort.Standard.InsertsInAllLists"));
    });
    closeissue::RegisterCloseSubscriberSteps();
    closeissue::RegisterCloseSortSteps();
    closeissue::RegisterCloseAddressSteps();
    closeissue::RegisterCloseReportSteps();
    closeissue::RegisterSortArchive();
    closeissue::ArchiveReportType = CloseArchiveName;
    FillSamplingCloseStep();
    const int status = RunProgramEntry(arguments, hooks);
    ShutDownReportGathering();
    ShutdownEmbeddedEngine();
    return status;
}

}  // namespace

int RunRoriravidev(int argc, char** argv, const std::function<void()>& beforeEntry)
{
    try {
        return StartAndRun(argc, argv, beforeEntry);
    } catch (const vxreg::ERegistryException& e) {
        // The user's settings cannot be kept (their folder cannot be made,
        // or their file locked): the program cannot run, and says why.
        ReportEndBeforeStart("Unable to keep the program's settings (" + std::string(e.what()) + "): Roriravidev ended.");
        return 1;
    }
}
