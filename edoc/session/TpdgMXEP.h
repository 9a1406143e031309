// TpdgMXEP: the dialog "Sending Postal Reports" through which every exchange
// with USPS PostalOne! runs. PostalOne! is reached only through the Postal
// Communicator, a local Java program spoken to over one TCP connection with
// a line protocol: one command line out, one reply line back. The dialog
// starts the communicator when nothing answers on the environment's port,
// builds each Mail.XML request field by field, judges the replies, polls for
// late answers and keeps the session's command log. One process-wide
// instance (pdgMXEP()); everything runs on the main thread.
//
// A lost connection or an empty reply to a send fails that send and every
// later send of the session (`ConnectionLost`), so a step never counts as
// sent when nothing answered.
#pragma once

#include "base/VxCalendar.h"
#include "platform/net/LineClient.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

using TEDocLines = std::vector<std::string>;

class TpdgMXEP : public QDialog {
public:
    explicit TpdgMXEP(QWidget* parent = nullptr);
    ~TpdgMXEP() override;

    // ---- form ----
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* pnlDC = nullptr;
    QPlainTextEdit* mmCommands = nullptr;
    QProgressBar* PB1 = nullptr;
    QPushButton* bttn_cncl = nullptr;
    vxnet::TLineClient Client;

    // ---- connection and environment ----
    std::string JavawPath;
    std::string CurrentJar, PreviousJar;
    std::string VersionSwitchDate;
    bool UseCurrentVersion = true;
    bool UseTEM = false;
    bool UsePreProduction = false;
    bool TestSite = false;
    int32_t RetryLimit = 46;
    std::string TestUserName, TestUserPassword;
    bool Verbose = false;
    int32_t Port = 0;
    std::string JarName, JarParameters, EnvironmentName;
    std::string LogFolder, CommandLogFileName;
    // Folder of the communicator jars (the program folder).
    std::string ProgramFolder;
    // The pass word of the shutdown command (Machine.MailXML.ShutdownWord).
    std::string ShutdownWord;
    // The environments' ports.
    int32_t ProductionPort = 16290, TemPort = 14290, PreProdPort = 15290;
    // Fixed pacing: a wait for USPS pauses PollSlices slices of PollSliceMs
    // between retrievals; a started communicator gets ConnectRetryPauseMs
    // between connect attempts (a refused connect fails at once here); a
    // finished progress bar stays ProgressPauses x ProgressPauseMs.
    int PollSliceMs = 100, PollSlices = 71;
    int ConnectRetryPauseMs = 1000;
    int ProgressPauseMs = 50, ProgressPauses = 20;
    // Seconds the session spent in those fixed pauses.
    double PausedSeconds = 0;

    // ---- identity and globals ----
    char MailClass = 'P';
    char RateType = 'R';
    char PeriodicalPending = 'N';
    std::string UserID, UserPassword, CRID, MailerID6, MailerID9;
    std::string SoftwareName, SoftwareVersion, SoftwareVendor;
    std::string PermitNumber, PermitType, PermitZip4, PublicationNumber;
    std::string TrackingSuffix = "001";
    std::string AgentCRID, AgentName, OwnerCRID, OwnerName, PermitHolderName;
    bool SendByForWithSameCRIDs = false;
    std::string MailingFacility, PresentationCategory = "P", CustomerGroupID, CustomerDescription;
    std::string PostOfficeZip, PostOfficeLocaleKey, PeriodicalPostOfficeZip, PeriodicalPostOfficeLocaleKey;
    bool UseEInduction = false;
    std::string PublisherName, ContactName, PhoneAreaCode, PhonePrefix, PhoneLast4;
    int32_t MailPieceSplit = 0;
    // The mail owner code of the current document version.
    std::string VersionOwnerCode;
    bool SamplesPresent = false;

    // ---- session state ----
    TEDocLines CommandLog;
    bool CanClose = true;
    std::string RequestName;
    int32_t RequestStarted = 0;
    int ProgressLine = -1;
    TDateTime CommandStart = 0, ReplyTime = 0;
    bool InOpenRequest = false;
    bool SoapFault = false;
    int32_t OpenErrorCount = 0;
    int32_t PollCount = 0, PollLimit = 0, PollTimeoutBound = 0, PollAbortCount = 0;
    bool NotConnected = false;
    bool ConnectionLost = false;

    // ---- results ----
    bool OpenFailed = false, QualificationFailed = false, ContainerBundleFailed = false, BundleFailed = false,
         MailPieceFailed = false, StatementFailed = false, CloseFailed = false;
    bool NoTrackingID = false, TimedOut = false, TimeoutSeen = false;
    TDateTime FirstTimeoutStart = 0, FirstTimeoutEnd = 0, LastTimeoutStart = 0, LastTimeoutEnd = 0;
    std::string MailingGroupID;
    // Called with the open-mailing-group request built, before it is sent:
    // what names the group at PostalOne! (CustomerGroupID) can be recorded
    // before PostalOne! may open it. A failure raised here stops the request
    // unsent.
    std::function<void()> OnMailingGroupOpening;
    // Called once the open was answered, before anything is sent into the
    // group: MailingGroupID set when PostalOne! opened it; empty with
    // OpenFailed when PostalOne! refused it; empty otherwise when the answer
    // never came whole (a time-out, no tracking id, no id given).
    std::function<void()> OnMailingGroupOpened;
    TEDocLines StatementKeys, StatementIDs, StatementPostage, StatementNumbers, StatementLists;

    // ---- report lines ----
    TEDocLines PostageLines, LabelLines, ReportLines, VersionLines;
    std::string FoundReportLine;
    int GroupKeyColumn = 3, StatementListColumn = 3;

    // ---- Periodicals run values ----
    bool FullService = false, AllPiecesFullService = false, LightPieces = false, ForceFullService = false;
    bool UseAltContainerNumber = false, CombinedRun = false, RateFlag87 = false;
    // Marketing Mail: "Y" or "N", from the sorting flags and then per statement line item.
    std::string MachinableIndicator = "N";
    TEDocLines EntryPoints;
    std::string CombinedMailingId;

    // ---- session ----
    void SelectEnvironment();
    bool ConnectCommunicator();
    bool SendCommand(std::string& line);
    bool WaitForUSPSResponse();
    void SetupGlobals();
    std::string NewSubmitterTrackingID();
    void ResetState();
    void SetCommunicatorLogFile(const std::string& path);
    void ShutdownCommunicator();
    void SaveLogAndShutdown();
    // Writes CommandLog to LogFolder + CommandLogFileName.
    void SaveCommandLog();
    void TestCommunicator();
    bool TestPeriodicalConnection();
    bool TestMarketingConnection();
    bool MailOwnerDiffers() const;
    void FormShow();
    bool FormCloseQuery() const { return CanClose; }
    void bttn_cnclClick();

    // ---- report data ----
    bool FindReportLine(const std::string& key);

    // ---- Periodicals ----
    void SendPeriodicals();
    void OpenPeriodicalMailingGroup();
    void CancelPeriodicals();
    void ClosePeriodicalMailingGroup();
    void SendPeriodicalQualificationReport();
    void SendPeriodicalContainerBundleReport();
    void SendPeriodicalBundleDetail();
    void SendPeriodicalMailPieces();
    void SendPeriodicalStatementStep();
    void SortLinesByCombinedList();
    void SortLinesByList();
    void RestoreListOrder();

    // ---- Marketing Mail ----
    void SendMarketingMail();
    void OpenMarketingMailingGroup();
    void CancelMarketingMail();
    void CloseMarketingMailingGroup();
    // The open request of either class's mailing group; sets OpenFailed and MailingGroupID.
    void SendOpenMailingGroupRequest(const std::string& facility, const std::string& postOfficeZip);
    // The cancel and close of either class's mailing group ("Periodical Mail", "Marketing Mail").
    void CloseMailingGroup(const std::string& kind);
    // The cancel of an open whose answer never came: the session's globals,
    // then the cancel and close naming the group by CustomerGroupID alone,
    // which close whatever PostalOne! opened under it; sets CloseFailed.
    void CancelByCustomerGroup();
    void SendMarketingQualificationReport();
    void SendMarketingBundleDetail();
    void SendMarketingMailPieces();
    void SendMarketingPostageStatement();

    // ---- helpers the steps share ----
    // Sends one command; true when a send failed.
    bool Send(const std::string& command);
    // Sends one command and gives its reply.
    std::string Get(const std::string& command);
    void Log(const std::string& line);
    void LogBanner(const std::string& title);
    void Memo(const std::string& line);
    void ProcessMessages();
    void Pause(int ms);
    void ShowProgress(int maximum);
    void StepProgress();
    void EndProgress();
    // "context / ", "context request ", "send ", "context / "; the send's result.
    bool SubmitRequest();
    // The statement cancel and the group close, naming the group by
    // MailingGroupID and CustomerGroupID as they stand.
    void SendCloseRequests(const std::string& kind);
    // "context /", "start " + name, "context request", a new tracking id.
    void StartRequest(const std::string& name);
    // The permit (Marketing Mail, Periodicals pending) or the publication number.
    void SendPermitBlock();
    // "set permitNumber = ", "set permitType = ", "set permitZip4 = ".
    void SendPermitFields();
    // Sends a postage statement whose items are built and reads back its id,
    // 26-digit number and postage due into the result lists. A failed send,
    // a time-out or an answer with "ERROR" sets StatementFailed; an id that
    // is no number gets an empty statement number, or fails the step when
    // `badIdFails`.
    void SubmitStatement(const std::string& listKey, bool badIdFails);
    // The 6-character container detail number of a sort-table line.
    std::string DetailNumber(const std::string& line) const;
    // The group key of a sort-table line: combined list number or list key.
    std::string GroupKey(const std::string& line) const;
    bool LastTimeoutFlag() const { return TimedOut; }

protected:
    // The form's events: a show starts a session, a close waits for CanClose.
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void SetConnectedLook(bool connected);
    bool StartCommunicator();
    bool CheckVersion();
    void ApplyTestIdentity();
    // Opens and, when that went, closes one mailing group; true when the open went.
    bool TestMailingGroup(void (TpdgMXEP::*open)(), void (TpdgMXEP::*close)());
    bool ExchangeRaw(const std::string& command, std::string& reply, bool logReply);
    void ShowWaitProgress();
    int64_t lastTrackingMs_ = -1;
};

// The process-wide dialog.
TpdgMXEP& pdgMXEP();

// Is `line` a sort-table record, the last ("LASTZ") one, a weight record, ...
bool IsSortLine(const std::string& line);
bool IsLastZ(const std::string& line);
bool IsWeightLine(const std::string& line);
bool IsEntryLine(const std::string& line);
