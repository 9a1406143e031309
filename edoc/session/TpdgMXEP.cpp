// The Postal Communicator session of TpdgMXEP (see TpdgMXEP.h).
#include "edoc/session/TpdgMXEP.h"

#include "edoc/session/EDocText.h"
#include "edoc/session/MXEPIdentifiers.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/os/Processes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/seams/VxWindowSeams.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>
#include <thread>

using namespace edoc;

namespace {

// The fixed test identity of the TEM and pre-production sessions. Placeholder
// values until the maker's USPS test account is supplied.
struct TTestIdentity {
    const char* CRID = "0000000";
    const char* MailerID9 = "900000000";
    const char* TemPermitRegular = "0000";
    const char* TemPermitNonprofit = "000";
    const char* PreProdPermit = "000";
    const char* PermitZip4 = "000000000";
    const char* PostOfficeZip = "00000";
    const char* PreProdPublication = "000000";
    const char* TemPublication = "00000";
    const char* PeriodicalPostOfficeZip = "00000";
    const char* PendingPermit = "00";
    const char* PendingPermitZip4 = "000000000";
    const char* PendingPostOfficeZip = "00000";
};
constexpr TTestIdentity kTestIdentity{};

// One fixed length for every secret, so the log does not show how long the real one is.
const char* const kMask = "************";

// Without a blank, find gives npos and substr keeps the whole text, so "Send " and "send" both
// come out as "SEND".
std::string FirstWord(const std::string& command)
{
    const std::string text = Trim(command);
    return Upper(text.substr(0, text.find(' ')));
}

// What the command log shows of a command or reply: no password, no shutdown word.
std::string Masked(const std::string& text)
{
    // Searched anywhere in the text, so a reply that echoes the assignment is masked too. The
    // whole line is replaced, not just the value.
    if (Contains(Upper(text), "USERPASSWORD")) return std::string("USERPassWord = ") + kMask;
    if (FirstWord(text) == "SHUTDOWN") return std::string("shutdown ") + kMask;
    return text;
}

std::string TwoDigits(int value)
{
    return value < 10 ? "0" + std::to_string(value) : std::to_string(value);
}

}  // namespace

bool IsSortLine(const std::string& line) { return !line.empty() && line[0] == '?'; }
// Columns 144 to 148 hold the mark. A shorter line reads as blanks there and so is an ordinary
// sort line.
bool IsLastZ(const std::string& line) { return IsSortLine(line) && ColsTrim(line, 144, 5) == "LASTZ"; }
bool IsWeightLine(const std::string& line) { return !line.empty() && line[0] == '>'; }
bool IsEntryLine(const std::string& line) { return !line.empty() && line[0] == 'E'; }

TpdgMXEP& pdgMXEP()
{
    // The main window owns it and frees it with its other children.
    static QPointer<TpdgMXEP> dialog;
    // The QPointer turns null when the main window deletes the dialog, so a later call builds a
    // new one instead of returning a dangling reference.
    if (!dialog) dialog = new TpdgMXEP(MainWindowWidget());
    return *dialog;
}

TpdgMXEP::TpdgMXEP(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("pdgMXEP"));
    setWindowTitle(QStringLiteral("Sending Postal Reports"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Current Command being Processed"), this);
    Label2 = new QLabel(QStringLiteral("TEM"), this);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setAutoFillBackground(true);
    Label2->setStyleSheet(QStringLiteral("color: white; background: #800000;"));
    Label2->hide();
    pnlDC = new QLabel(this);
    pnlDC->setAlignment(Qt::AlignCenter);
    mmCommands = new QPlainTextEdit(this);
    mmCommands->setReadOnly(true);
    PB1 = new QProgressBar(this);
    PB1->hide();
    bttn_cncl = new QPushButton(QStringLiteral("Cancel"), this);
    bttn_cncl->hide();
    connect(bttn_cncl, &QPushButton::clicked, this, [this] { bttn_cnclClick(); });
    // The order of this list is the order of the widgets from top to bottom.
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label2), static_cast<QWidget*>(pnlDC),
                       static_cast<QWidget*>(mmCommands), static_cast<QWidget*>(PB1),
                       static_cast<QWidget*>(bttn_cncl)})
        layout->addWidget(w);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2->setObjectName(QStringLiteral("Label2"));
    pnlDC->setObjectName(QStringLiteral("pnlDC"));
    mmCommands->setObjectName(QStringLiteral("mmCommands"));
    PB1->setObjectName(QStringLiteral("PB1"));
    bttn_cncl->setObjectName(QStringLiteral("bttn_cncl"));
    SetConnectedLook(false);
    // Only a default: the folder is a named text field, so SetMXEPField can replace it before
    // SelectEnvironment builds the jar path.
    ProgramFolder = GetProgramDir();
    Client.Pump = [this] { ProcessMessages(); };
    resize(460, 320);
}

TpdgMXEP::~TpdgMXEP() = default;

// ---- small helpers ----

void TpdgMXEP::Log(const std::string& line) { CommandLog.push_back(line); }

void TpdgMXEP::LogBanner(const std::string& title)
{
    for (const char* line : {"", "*****"}) Log(line);
    Log(title);
    for (const char* line : {"*****", ""}) Log(line);
}

// Remembers the number of the appended line in ProgressLine, which ShowWaitProgress later rewrites
// in place. A further Memo moves that mark to the newer line.
void TpdgMXEP::Memo(const std::string& line)
{
    mmCommands->appendPlainText(vxui::ToQt(line));
    ProgressLine = mmCommands->blockCount() - 1;
    ProcessMessages();
}

// Does nothing without a Qt application object. Otherwise clicks and close requests are handled
// inside this call, so state such as PollCount may have changed when it returns.
void TpdgMXEP::ProcessMessages()
{
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

// The sleep blocks the window for the whole of `ms`, and events run only afterwards; long waits
// are therefore cut into slices by the callers. PausedSeconds sums the time slept, 250 ms adding
// 0.25. With 0 it only handles events.
void TpdgMXEP::Pause(int ms)
{
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        PausedSeconds += ms / 1000.0;
    }
    ProcessMessages();
}

void TpdgMXEP::ShowProgress(int maximum)
{
    // A negative maximum becomes 0, and Qt shows a bar with the range 0 to 0 as a busy indicator.
    PB1->setRange(0, std::max(maximum, 0));
    PB1->setValue(0);
    PB1->show();
    ProcessMessages();
}

void TpdgMXEP::StepProgress()
{
    // Steps beyond the maximum are ignored, so a caller that counted too few does not push the bar
    // out of its range.
    if (PB1->value() < PB1->maximum()) PB1->setValue(PB1->value() + 1);
}

void TpdgMXEP::EndProgress()
{
    PB1->setValue(PB1->maximum());
    // Leaves the full bar in view for ProgressPauses times ProgressPauseMs, for example 4 * 250 ms
    // = 1 second, before hiding it.
    for (int i = 0; i < ProgressPauses; ++i) Pause(ProgressPauseMs);
    PB1->hide();
}

void TpdgMXEP::SetConnectedLook(bool connected)
{
    pnlDC->setText(connected ? QStringLiteral("Connected") : QStringLiteral("DisCconnected"));
    pnlDC->setStyleSheet(connected ? QStringLiteral("color: white; background: green;")
                                   : QStringLiteral("color: white; background: red;"));
    ProcessMessages();
}

// ---- form ----

void TpdgMXEP::FormShow()
{
    CanClose = false;
    // Showing the dialog empties the log, so a log that is still wanted has to be saved before the
    // next show.
    CommandLog.clear();
    mmCommands->clear();
    RequestStarted = 0;
}

void TpdgMXEP::showEvent(QShowEvent* event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TpdgMXEP::closeEvent(QCloseEvent* event)
{
    if (FormCloseQuery())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TpdgMXEP::reject()
{
    // Escape reaches a QDialog as reject and not as a close event, so the close query has to stand
    // here as well.
    if (FormCloseQuery()) QDialog::reject();
}

void TpdgMXEP::bttn_cnclClick()
{
    // The click is handled while WaitForUSPSResponse pumps events in Pause. That loop adds one to
    // this count and compares it with PollLimit at the end of the round, so the round in progress
    // still sends its commands.
    PollCount = 46;
    bttn_cncl->hide();
    bttn_cncl->setEnabled(false);
}

// ---- environment and connection ----

void TpdgMXEP::SelectEnvironment()
{
    Memo("Setting up to send eDoc.");
    // JarName also serves CheckVersion, which compares it with the version reply of the running
    // program.
    JarName = UseCurrentVersion ? CurrentJar : PreviousJar;
    JarParameters = "-jar \"" + ProgramFolder + "/" + JarName + "\"";
    Port = ProductionPort;
    EnvironmentName = "Production";
    QString colour = QStringLiteral("#000080");
    // Pre-production is tested after TEM and overwrites port, name and colour, so it wins when
    // both flags are set.
    if (UseTEM) {
        Port = TemPort;
        EnvironmentName = "TEM";
        colour = QStringLiteral("#808000");
    }
    if (UsePreProduction) {
        Port = PreProdPort;
        EnvironmentName = "PreProd";
        colour = QStringLiteral("#800000");
    }
    Label2->setText(vxui::ToQt(EnvironmentName));
    Label2->setStyleSheet(QStringLiteral("color: white; background: ") + colour + QStringLiteral(";"));
    Label2->show();
    for (const std::string& line : {std::string(), std::string("*****"), "Sending to " + EnvironmentName,
                                    std::string("*****"), std::string()})
        Log(line);
}

// True means only that the process was started; it may not accept connections yet, which is why
// ConnectCommunicator retries. JarParameters is just the text shown and logged here: the real
// arguments are built separately below, and a change to one needs the same change in the other.
bool TpdgMXEP::StartCommunicator()
{
    if (Verbose) {
        Memo(JavawPath);
        Memo(JarParameters);
    }
    Log(JavawPath);
    Log(JarParameters);
    // An argument vector, never a shell: the jar path goes as one argument.
    const bool started = vxos::StartProgram({JavawPath, "-jar", ProgramFolder + "/" + JarName}) > 0;
    // The shell's convention: above 32 is a start, 2 a missing file.
    const int result = started ? 33 : 2;
    if (Verbose) Memo("Return from shellexecute: " + std::to_string(result));
    Log("ShellExecute return value is " + std::to_string(result) + ".");
    return started;
}

// Reuses an open connection, otherwise tries a Communicator that is already running, and starts
// one only if that fails. SelectEnvironment has to come first because it sets the Port and the jar
// name. With Verbose the result also depends on the version check; without it, on the connection
// alone.
bool TpdgMXEP::ConnectCommunicator()
{
    if (!Client.Connected()) {
        SelectEnvironment();
        if (!Client.Connect(Port)) {
            Log("Postal Communicator Not Running:");
            Log(Client.Error);
            if (JavawPath.empty()) {
                vxui::MessageDlg("Unable to locate full path to javaw.exe. Operation failed.",
                                 vxui::MsgDlgType::mtError, vxui::mbOK);
                return false;
            }
            if (StartCommunicator()) {
                int attempt = 0;
                // Pauses before each try to give the new process time to open its port. At most
                // five tries are made, so the pauses add up to 5 * ConnectRetryPauseMs at the
                // longest.
                while (attempt < 5 && !Client.Connected()) {
                    ++attempt;
                    Pause(ConnectRetryPauseMs);
                    if (Verbose) Memo("Try: " + std::to_string(attempt));
                    if (!Client.Connect(Port)) {
                        Log("Try: " + TwoDigits(attempt) + "   " + Client.Error);
                        if (Verbose) Memo(Client.Error);
                    }
                }
                Log(Client.Connected()
                        ? "Connected to Postal Communicator after " + std::to_string(attempt) + " attempt(s)."
                        : std::string("Failed to start Postal Communicator."));
            } else {
                Log("Failed to start Postal Communicator.");
            }
        }
        if (Client.Connected()) {
            // Cleared on a new connection, so that ExchangeRaw reports the next loss again.
            ConnectionLost = false;
            SetConnectedLook(true);
        }
    }
    if (!Verbose) return Client.Connected();
    return CheckVersion();
}

// Compares the version reply with the start of the jar name, ignoring case. Blanks become hyphens
// and anything before "mail" is dropped: a reply "1: MailX 12" becomes "MailX-12" and matches the
// jar "MailX-12.jar" on its first 8 characters. An empty reply or a missing connection shows the
// error box and gives false.
bool TpdgMXEP::CheckVersion()
{
    std::string part;
    if (Client.Connected()) {
        std::string reply = Get("version");
        for (char& c : reply)
            if (c == ' ') c = '-';
        const std::size_t mail = Upper(reply).find("MAIL");
        part = mail == std::string::npos ? reply : reply.substr(mail);
        if (!part.empty() && Upper(part) == Upper(JarName.substr(0, part.size()))) return true;
    }
    vxui::MessageDlg("Incorrect version.\r\n\nVersion tried to execute: " + Upper(part) +
                         "\r\n\nDesired Version: " + JarName.substr(0, part.size()),
                     vxui::MsgDlgType::mtError, vxui::mbCancel);
    return false;
}

// ---- the exchange ----

bool TpdgMXEP::ExchangeRaw(const std::string& command, std::string& reply, bool logReply)
{
    // Emptied first, so a caller that ignores the result does not go on to judge the reply of an
    // earlier command.
    reply.clear();
    if (!Client.Connected() || !Client.WriteLine(command) || !Client.ReadLine(reply)) {
        // The loss is logged and shown once; further commands of the same session fail quietly
        // through the flag.
        if (!ConnectionLost) {
            ConnectionLost = true;
            Log("Connection to the Postal Communicator lost: " + Client.Error);
            SetConnectedLook(false);
        }
        return false;
    }
    if (logReply) Log(Masked(reply));
    return true;
}

// Note the sense of the result: true means a send failed. Other commands return false whatever
// happens, and their reply comes back in `line`, which is how Get reads it. Only the reply to a
// "send" is judged, and a fault in it can keep this call waiting on USPS for many polling rounds.
bool TpdgMXEP::SendCommand(std::string& line)
{
    // A value holding a line break must not become a second command.
    line = vxnet::OneLine(line);
    const std::string word = FirstWord(line);
    const bool isSend = word == "SEND";
    // Set by the command that names the open request and still set at the later "send", whose own
    // text does not name it. It is not cleared here; TestMailingGroup does that after the open.
    if (Contains(Upper(line), "OPENMAILINGGROUPREQUEST")) {
        SoapFault = false;
        InOpenRequest = true;
    }
    CommandStart = WorkingNow();
    ReplyTime = 0;
    if (word == "START") {
        // Takes the text from the character after "start", so the blank stays in front of the
        // name. The "Empty reply" message below relies on that blank.
        RequestName = line.size() > 5 ? line.substr(5, 500) : std::string();
        RequestStarted = 1;
        Memo("Building  " + RequestName);
    }
    if (isSend) {
        Log("SEND - " + RequestName);
        Memo("SENT - " + RequestName);
    }
    Log(Masked(line));
    ProcessMessages();
    if (!Client.Connected() && !ConnectionLost) {
        if (!isSend) line.clear();
        return false;
    }
    std::string reply;
    const bool answered = ExchangeRaw(line, reply, true);
    ReplyTime = WorkingNow();
    if (!isSend) {
        line = reply;
        return false;
    }
    // No answer and a blank answer both count as a failed send; only the blank one is logged here,
    // as ExchangeRaw has already logged a lost connection.
    if (!answered || Trim(reply).empty()) {
        if (answered) Log("Empty reply to the send of" + RequestName + ".");
        return true;
    }
    const std::string upper = Upper(reply);
    bool failed = false;
    if (Contains(upper, "REJECT")) failed = true;
    if (Contains(upper, "ERROR")) {
        failed = true;
        if (InOpenRequest) {
            // Hands the error text to a direct caller of SendCommand. Send works on a copy of the
            // command, so its callers see only the true.
            line = reply;
            SoapFault = Contains(upper, "SERVERSOAPFAULTEXCEPTION");
            ++OpenErrorCount;
        }
    }
    // This assigns instead of adding to `failed`, so for 500 or 1502 the outcome of the wait
    // replaces a REJECT or ERROR found above. SoapFault and OpenErrorCount keep what was set for
    // an open request.
    if (Contains(upper, "FAULT"))
        failed = Contains(reply, "500") || Contains(reply, "1502") ? WaitForUSPSResponse() : true;
    return failed;
}

bool TpdgMXEP::Send(const std::string& command)
{
    std::string line = command;
    return SendCommand(line);
}

// Gives the reply, or an empty text when there was no connection.
std::string TpdgMXEP::Get(const std::string& command)
{
    std::string line = command;
    SendCommand(line);
    return line;
}

// Rewrites the "SENT" line instead of adding one per round. The time shown is reckoned, not
// measured: 7 seconds per count, so a PollCount of 3 reads 21 Seconds.
void TpdgMXEP::ShowWaitProgress()
{
    const std::string text = "SENT - " + RequestName + " - Waited on USPS: " + std::to_string(7 * PollCount) + " Seconds";
    QTextBlock block = mmCommands->document()->findBlockByNumber(ProgressLine);
    if (block.isValid()) {
        QTextCursor cursor(block);
        cursor.select(QTextCursor::BlockUnderCursor);
        // The two moves select the text of the block without its line break. insertText replaces
        // the selection, so the number of lines stays the same and ProgressLine remains valid.
        cursor.movePosition(QTextCursor::StartOfBlock);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(vxui::ToQt(text));
    } else {
        Memo(text);
    }
    ProcessMessages();
}

// Asks for the tracking id of the faulted request, then polls with MessageResponseRetrievalRequest
// until USPS accepts, rejects for good or the limit is reached. True means failed, as in
// SendCommand. The commands go through ExchangeRaw and not SendCommand, which would overwrite
// RequestName and CommandStart and could start a wait inside this one.
bool TpdgMXEP::WaitForUSPSResponse()
{
    TimedOut = false;
    NoTrackingID = false;
    std::string reply;
    Log("context /response");
    ExchangeRaw("context /response", reply, true);
    Log("get trackingid");
    ExchangeRaw("get trackingid", reply, false);
    if (ConnectionLost) return true;
    std::string id = ReplyValue(reply, 50);
    // Without a tracking id there is nothing to poll for; NoTrackingID tells this failure from the
    // others.
    if (id == "null") {
        NoTrackingID = true;
        return true;
    }
    Log("Waiting on USPS - Track Id = " + id);
    PollCount = 1;
    // Three marks tell how the loop ended. With a RetryLimit of 20, polling stops at 20, a count
    // below 24 is a timeout, and a final refusal sets the count to 29, which ends the loop without
    // passing for a timeout.
    PollLimit = RetryLimit;
    PollTimeoutBound = RetryLimit + 4;
    PollAbortCount = RetryLimit + 9;
    ShowWaitProgress();
    for (;;) {
        // Sliced so that the window and the Cancel button respond between sleeps: 10 slices of 700
        // ms wait 7 seconds but handle events ten times.
        for (int slice = 0; slice < PollSlices; ++slice) Pause(PollSliceMs);
        ++PollCount;
        Log(DateTimeToISO(WorkingNow()));
        // The list is built anew in each round, so an id replaced after a 500 fault is the one
        // asked for next.
        for (const std::string& command :
             {std::string("context /"), std::string("start MessageResponseRetrievalRequest "),
              std::string("context /request/messageResponse "), std::string("Add 0"), std::string("Context 0"),
              "set TrackingId = " + id}) {
            Log(command);
            ExchangeRaw(command, reply, true);
        }
        Log("Send  - MessageResponseRetrievalRequest");
        ExchangeRaw("Send ", reply, false);
        if (ConnectionLost) break;
        // The verdict is looked for in the first 12 characters only, so the same words further on
        // in the message do not count.
        const std::string status = Upper(reply.substr(0, 12));
        if (Contains(status, "REJECT")) {
            // 1502 means the response is not ready yet, so polling goes on; any other rejection is
            // final.
            if (Contains(reply, "1502")) {
                Log("Waiting on USPS to respond - 1502");
                ShowWaitProgress();
                // Cancel is offered from the fifth round, as the count starts at 1 and is raised
                // before this test. Requests to cancel or close are left without it.
                if (bttn_cncl->isHidden() && PollCount >= 6 && !Contains(Upper(RequestName), "CANCEL") &&
                    !Contains(Upper(RequestName), "CLOSE")) {
                    bttn_cncl->setEnabled(true);
                    bttn_cncl->show();
                }
            } else {
                PollCount = PollAbortCount;
                Log("Rejected");
            }
        } else if (Contains(status, "ACCEPT") && Contains(Upper(reply), "FAULT")) {
            if (Contains(reply, "500")) {
                Log("context /response");
                // The answer overwrites `reply`, so the ACCEPT test at the end of the round reads
                // this one and not the faulted reply. That lets polling go on with the new id.
                ExchangeRaw("context /response", reply, true);
                std::string idReply;
                Log("get trackingid");
                ExchangeRaw("get trackingid", idReply, true);
                if (Contains(idReply, "null")) {
                    PollCount = PollAbortCount;
                    Log("Fault - 500  NO Track ID ");
                } else {
                    id = ReplyValue(idReply, 50);
                    Log("Fault - 500  Track ID = " + id);
                }
            } else {
                PollCount = PollAbortCount;
                Log("Fault - not 500 error");
            }
        } else if (!Contains(status, "ACCEPT")) {
            Log("Neither accepted nor rejected, waiting on: " + reply);
        }
        ReplyTime = WorkingNow();
        if (PollCount >= PollLimit || Contains(Upper(reply), "ACCEPT")) break;
    }
    bttn_cncl->hide();
    bttn_cncl->setEnabled(false);
    if (ConnectionLost) return true;
    if (Contains(Upper(reply.substr(0, 6)), "REJECT") && PollCount >= PollLimit) {
        if (PollCount < PollTimeoutBound) {
            TimedOut = true;
            LastTimeoutStart = CommandStart;
            LastTimeoutEnd = ReplyTime;
            // The last timeout is overwritten each time, while the first is kept until ResetState
            // clears TimeoutSeen.
            if (!TimeoutSeen) {
                TimeoutSeen = true;
                FirstTimeoutStart = CommandStart;
                FirstTimeoutEnd = ReplyTime;
            }
        }
        return true;
    }
    return false;
}

// ---- globals and control commands ----

void TpdgMXEP::ResetState()
{
    // ConnectionLost is not among these flags: it belongs to the connection, and
    // ConnectCommunicator clears it.
    OpenFailed = QualificationFailed = ContainerBundleFailed = BundleFailed = false;
    MailPieceFailed = StatementFailed = CloseFailed = false;
    NoTrackingID = TimeoutSeen = TimedOut = false;
}

// Overwrites the caller's own login, CRID and permit or publication fields, and does not restore
// them afterwards. MailClass 'S' takes permit values; any other class takes a publication number,
// plus a permit of type "PP" in TEM when PeriodicalPending is 'Y'.
void TpdgMXEP::ApplyTestIdentity()
{
    const TTestIdentity& t = kTestIdentity;
    UserID = TestUserName;
    UserPassword = TestUserPassword;
    CRID = MailingFacility = t.CRID;
    MailerID9 = t.MailerID9;
    MailerID6.clear();
    if (MailClass == 'S') {
        if (UseTEM) {
            PermitNumber = RateType == 'R' ? t.TemPermitRegular : t.TemPermitNonprofit;
            PermitType = "PI";
            PermitZip4 = t.PermitZip4;
            PostOfficeZip = t.PostOfficeZip;
        }
        if (UsePreProduction) {
            PermitNumber = t.PreProdPermit;
            PermitType = "PI";
            PermitZip4 = t.PermitZip4;
            PostOfficeZip = t.PostOfficeZip;
        }
    } else if (UsePreProduction) {
        PublicationNumber = t.PreProdPublication;
        PeriodicalPostOfficeZip = t.PeriodicalPostOfficeZip;
    } else {
        PublicationNumber = t.TemPublication;
        PeriodicalPostOfficeZip = t.PeriodicalPostOfficeZip;
        if (PeriodicalPending == 'Y') {
            PermitNumber = t.PendingPermit;
            PermitType = "PP";
            PermitZip4 = t.PendingPermitZip4;
            PeriodicalPostOfficeZip = t.PendingPostOfficeZip;
        }
    }
}

// Connects and fills the Communicator's global data, which the later requests rest on; callers
// read NotConnected afterwards, as nothing is returned. Leading zeros of the publication number go
// first, but its last digit stays: "000123" becomes "123" and "000" becomes "0".
void TpdgMXEP::SetupGlobals()
{
    while (PublicationNumber.size() >= 2 && PublicationNumber[0] == '0') PublicationNumber.erase(0, 1);
    ResetState();
    ProcessMessages();
    // Has to run before the commands below are built, since they copy the field values. TEM uses
    // the test identity only together with TestSite; pre-production uses it regardless.
    if (UsePreProduction || (UseTEM && TestSite)) ApplyTestIdentity();
    NotConnected = false;
    if (!ConnectCommunicator()) {
        NotConnected = true;
        return;
    }
    Log("Setup globals");
    Log("");
    // Both forms assign the same four fields and send the ones not used as empty, so permit and
    // publication data are not both filled.
    const bool permitBlock = MailClass == 'S' || PeriodicalPending == 'Y';
    // The order matters: each "set" applies to the context opened before it, and "context .."
    // steps back up. A new line has to go inside the right pair.
    const std::vector<std::string> commands = {
        "context /global",
        "context authenticationInfo",
        "set userId = " + UserID,
        "set userPassword = " + UserPassword,
        "context ..",
        "set submittingParty/crid = " + CRID,
        "set submittingParty/MailerID6 = " + MailerID6,
        "set submittingParty/MailerID9 = " + MailerID9,
        "context submittingSoftware",
        "set version = " + SoftwareVersion,
        "set vendor = " + SoftwareVendor,
        "set softwareName = " + SoftwareName,
        "context ..",
        "context permitPublicationData",
        permitBlock ? "set permitNumber = " + PermitNumber : "set publicationnumber = " + PublicationNumber,
        permitBlock ? "set permitType = " + PermitType : "set permitNumber = ",
        permitBlock ? "set permitZip4 = " + PermitZip4 : "set permitType = ",
        permitBlock ? "set publicationnumber = " : "set permitZip4 = ",
        "set permitPaymentAccountNumber = ",
        "set publicationPaymentAccountNumber = ",
        "context ..",
        "context /",
    };
    for (const std::string& command : commands) Send(command);
}

std::string TpdgMXEP::NewSubmitterTrackingID()
{
    // Two ids of one millisecond would be one id: the later one moves on.
    int64_t ms = std::llround(WorkingNow() * 86400000.0);
    // If the last id used millisecond 1000 and the clock still gives 1000 or less, this one takes
    // 1001. A clock set back is covered in the same way.
    if (ms <= lastTrackingMs_) ms = lastTrackingMs_ + 1;
    lastTrackingMs_ = ms;
    // Back from milliseconds to days, the unit of TDateTime; one day is 86,400,000 ms.
    return SubmitterTrackingIDAt(static_cast<double>(ms) / 86400000.0, TrackingSuffix);
}

// May start the Communicator, because it connects first. On failure it sends nothing and leaves
// NotConnected set.
void TpdgMXEP::SetCommunicatorLogFile(const std::string& path)
{
    NotConnected = false;
    if (!ConnectCommunicator()) {
        NotConnected = true;
        return;
    }
    Send("logfile " + path);
}

void TpdgMXEP::ShutdownCommunicator()
{
    // Sent only over an open connection; the disconnect and the red label follow in either case.
    // Only the visible memo is cleared, not CommandLog.
    if (Client.Connected()) Send("shutdown " + ShutdownWord);
    Client.Disconnect();
    SetConnectedLook(false);
    ProcessMessages();
    mmCommands->clear();
}

void TpdgMXEP::SaveLogAndShutdown()
{
    // Saved first, so the shutdown exchange is not yet in the log at this point.
    SaveCommandLog();
    ShutdownCommunicator();
    Label2->hide();
}

void TpdgMXEP::TestCommunicator()
{
    SelectEnvironment();
    SetupGlobals();
    // Without a connection the test ends here, with NotConnected as its only result.
    if (NotConnected) return;
    Send("help");
    Send("shutdown " + ShutdownWord);
    Client.Disconnect();
    SetConnectedLook(false);
    ProcessMessages();
}

bool TpdgMXEP::TestPeriodicalConnection()
{
    return TestMailingGroup(&TpdgMXEP::OpenPeriodicalMailingGroup, &TpdgMXEP::ClosePeriodicalMailingGroup);
}

bool TpdgMXEP::TestMarketingConnection()
{
    return TestMailingGroup(&TpdgMXEP::OpenMarketingMailingGroup, &TpdgMXEP::CloseMarketingMailingGroup);
}

// Opens a mailing group and closes it again, with the pair of methods handed in. The open reports
// through OpenFailed, which alone decides the result: a close that fails does not turn it to
// false.
bool TpdgMXEP::TestMailingGroup(void (TpdgMXEP::*open)(), void (TpdgMXEP::*close)())
{
    SetupGlobals();
    if (NotConnected) {
        vxui::MessageDlg("Java Program did not Start.\r\n\nTest Failed.", vxui::MsgDlgType::mtInformation, vxui::mbOK);
        return false;
    }
    CommandStart = ReplyTime = 0;
    TimedOut = NoTrackingID = OpenFailed = false;
    (this->*open)();
    // Ends the open phase, so an error in a later send is not counted in OpenErrorCount.
    InOpenRequest = false;
    // A group that did not open has nothing to close.
    if (!OpenFailed) (this->*close)();
    return !OpenFailed;
}

// Three separate grounds give true: an agent CRID that differs from ours, or equals it while
// SendByForWithSameCRIDs is set; a version owner code; or, for MailClass 'S' only, an owner CRID.
bool TpdgMXEP::MailOwnerDiffers() const
{
    const std::string agent = Trim(AgentCRID), crid = Trim(CRID);
    if (!agent.empty() && (agent != crid || SendByForWithSameCRIDs)) return true;
    if (!Trim(VersionOwnerCode).empty()) return true;
    return !OwnerCRID.empty() && MailClass == 'S';
}

// Finds the first line whose columns 10 to 15 equal `key`. The comparison covers all six columns,
// so a shorter key must come padded with blanks. On a miss FoundReportLine is left empty and holds
// no earlier match.
bool TpdgMXEP::FindReportLine(const std::string& key)
{
    FoundReportLine.clear();
    for (const std::string& line : ReportLines)
        if (Cols(line, 10, 6) == key) {
            FoundReportLine = line;
            return true;
        }
    return false;
}
