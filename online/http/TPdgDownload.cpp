// The program update download (see TPdgDownload.h).
#include "online/http/TPdgDownload.h"

#include "foundation/config/utConfig.h"
#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/VxFileUtil.h"
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxStrUtil.h"
#include "online/http/TVxHttpThread.h"
#include "platform/crypto/SignatureCheck.h"
#include "platform/os/Processes.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Fetches a program update, checks its signature, offers to install it and later registers the
// installed version. Work is a chain of transfers: StartTransfer runs one HTTP thread and names
// the handler that continues when it ends. A build code leads through PreReleaseVersionReceived, a
// check for a release through VersionFileReceived; both meet in DownloadDone, then go on to
// SignatureReceived, UpdateReady and OfferInstall. Members such as description_, updateFile_ and
// handedVersion_ carry data between the steps, while the User.Update settings hold the file, its
// version and how far the update has come.
TPdgDownload* dgDownload = nullptr;

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text)
{
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string ReadText(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The leading digits of a text as a number; -1 without any.
long LeadingNumber(const std::string& text)
{
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
    // More than nine digits are refused, so that stol cannot overflow even a 32-bit long. "6-beta"
    // gives 6; "beta" and a ten-digit number give -1.
    if (digits == 0 || digits > 9) return -1;
    return std::stol(text.substr(0, digits));
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    // getline does not report an empty last field, so it is added here: "a.b." gives "a", "b" and
    // "". An empty text gives no parts at all.
    if (!text.empty() && text.back() == separator) parts.push_back("");
    return parts;
}

// Copies of this installation's program file only: a program of the same
// name elsewhere on the machine is no reason to hold the update back.
int ProgramCopiesRunning()
{
    std::error_code error;
    // The link names the file this process runs from; with the error code, a failed read gives an
    // empty path instead of an exception.
    return CountProgramCopies(fs::read_symlink("/proc/self/exe", error).string());
}

bool IsDebugOrTest()
{
    const int mode = TPVxUserData().GetRunMode();
    return mode == TPVxUserData::rmDebug || mode == TPVxUserData::rmTest;
}

std::string SiteNumber(bool retry)
{
    int site = GetConfigInt("User.SiteID");
    // With `retry`, a site number still at zero gets one more reading after a quarter of a second,
    // during which the calling thread is blocked. If it stays zero, "0" is sent.
    if (site == 0 && retry) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        site = GetConfigInt("User.SiteID");
    }
    return std::to_string(site);
}

std::string MachineIdentity()
{
    // A machine identity that cannot be had becomes an empty value, so the request still goes out.
    try {
        return dmProgram ? dmProgram->GetMachineID() : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

TPdgDownload::TPdgDownload(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgDownload");
    setWindowTitle(QStringLiteral("Download a Pre-release Version of Roriravidev"));
    SetDesignSize(560, 270);
    auto* group = new QGroupBox(QStringLiteral("Pre-release Download Information"), this);
    group->setObjectName("GroupBox1");
    group->setGeometry(8, 8, 384, 216);
    auto* memo = new QPlainTextEdit(group);
    memo->setObjectName("Memo1");
    memo->setReadOnly(true);
    memo->setGeometry(8, 20, 368, 110);
    memo->setPlainText(QStringLiteral("Pre-release builds are available for customers in need of specific fixes \n"
                                      "before the full release test cycle is complete.\n\n"
                                      "Using a pre-release build without instruction from Vextorial is not advised.\n\n"
                                      "Are you sure you wish to continue?"));
    CheckBox1 = new QCheckBox(QStringLiteral("Yes, I understand and want to continue."), group);
    CheckBox1->setObjectName("CheckBox1");
    CheckBox1->setGeometry(8, 138, 368, 20);
    Label1 = new QLabel(QStringLiteral("Enter pre-release build code:"), group);
    Label1->setGeometry(8, 166, 368, 18);
    Edit1 = new QLineEdit(group);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(8, 186, 368, 22);
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(233, 234, 75, 25);
    btnOK->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName("btnCancel");
    cancel->setGeometry(316, 234, 75, 25);
    // Both the tick and the typed code decide whether OK is enabled, so either change runs the
    // same update.
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { UpdateControls(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { UpdateControls(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
}

TPdgDownload::~TPdgDownload() = default;

// ---------------------------------------------------------------- helpers

std::string TPdgDownload::LinkFromResponse(const std::string& response)
{
    // Takes what stands between the first pair of double quotes after the first "<a href=", so <a
    // href="abc"> gives abc. A missing tag or an unclosed quote gives an empty text, which the
    // caller treats as no link.
    const std::size_t href = response.find("<a href=");
    if (href == std::string::npos) return {};
    const std::size_t open = response.find('"', href);
    if (open == std::string::npos) return {};
    const std::size_t close = response.find('"', open + 1);
    if (close == std::string::npos) return {};
    return response.substr(open + 1, close - open - 1);
}

// Looks for a path segment of four dotted parts whose third is five characters long and starts
// with a number above zero. If several segments qualify, the last one wins; if none does, the
// result is empty.
std::string TPdgDownload::VersionFromLink(const std::string& link)
{
    std::string version;
    for (const std::string& segment : Split(link, '/')) {
        const std::vector<std::string> parts = Split(segment, '.');
        if (parts.size() != 4 || parts[2].size() != 5 || LeadingNumber(parts[2]) <= 0) continue;
        std::string found;
        bool whole = true;
        for (std::size_t i = 0; i < 4; ++i) {
            // The fourth part is cut at its first hyphen: "1.2.12345.6-beta" gives "1.2.12345.6".
            const std::string part = i == 3 ? parts[i].substr(0, parts[i].find('-')) : parts[i];
            const long number = LeadingNumber(part);
            // One part without a leading number rejects the segment: "setup.1.23456.exe" passes
            // the test on shape but fails here.
            if (number < 0) whole = false;
            // Parts are rebuilt from their numbers, so leading zeros go: "2.07.12345.3" becomes
            // "2.7.12345.3".
            found += (i ? "." : "") + std::to_string(number);
        }
        if (whole) version = found;
    }
    return version;
}

std::vector<std::string> TPdgDownload::InstallerArguments(const std::string& command, const std::string& file)
{
    std::vector<std::string> args;
    std::istringstream words(command);
    for (std::string word; words >> word;) {
        // The file name is put in after the command was split at blanks, so a path with spaces
        // stays one argument: "run /i {file}" with "/tmp/a b.exe" gives three arguments. Quotes in
        // the command do not group words.
        for (std::size_t at; (at = word.find("{file}")) != std::string::npos;) word.replace(at, 6, file);
        args.push_back(word);
    }
    return args;
}

std::string TPdgDownload::FailureText(const TVxHttpThread& thread) const
{
    // Other status codes give an empty text, so callers that need a reason must cope with having
    // none.
    if (thread.StatusCode == -1 || thread.StatusCode == -201)
        return std::to_string(thread.StatusCode) + " " + thread.ErrorText;
    return {};
}

void TPdgDownload::Inform(const std::string& line)
{
    // Lines are kept here as well, since there may be no progress window yet to show them.
    information_.push_back(line);
    if (progress_) progress_->AddInformation(line);
}

bool TPdgDownload::Busy() const
{
    return thread_ && !thread_->Finished();
}

bool TPdgDownload::SignatureChecksOut(const std::string& file, std::string& error) const
{
    const std::string key = GetConfigString("Machine.Services.UpdatePublicKey");
    // Without a key nothing can be verified, so the check fails with a reason instead of being
    // skipped.
    if (Trim(key).empty()) {
        error = "no update public key is set";
        return false;
    }
    // The signature must lie beside the file under the same name plus ".sig", which is where
    // DownloadDone has it saved.
    return vxcrypto::VerifyFileSignature(file, file + ".sig", key, error);
}

void TPdgDownload::DeleteUpdate(const std::string& file)
{
    // The error code keeps remove from throwing, for instance on a failed deletion; a file that is
    // not there is no error either.
    std::error_code ignored;
    fs::remove(file, ignored);
    fs::remove(file + ".sig", ignored);
}

void TPdgDownload::ClearUpdateFlags()
{
    // RegisterInstalledVersion acts on these three flags, so they are reset together when a new
    // update begins.
    SetConfigBool("User.Update.Downloaded", false);
    SetConfigBool("User.Update.Installed", false);
    SetConfigBool("User.Update.Registered", false);
}

// ---------------------------------------------------------------- transfers

void TPdgDownload::StartTransfer(const TTransfer& transfer)
{
    // The finished thread may still be unwinding its end event: freed later.
    if (thread_) QTimer::singleShot(0, [old = thread_.release()] { delete old; });
    // The old thread was released from thread_ above, so this assignment does not delete it. The
    // handler calling StartTransfer may still hold a reference to that thread, which lives until
    // the event loop runs again.
    thread_ = std::make_unique<TVxHttpThread>();
    thread_->TaskDescription = transfer.description;
    thread_->URL = transfer.url;
    thread_->OutputFile = transfer.localFile;
    thread_->Version = transfer.version;
    thread_->CAFile = GetConfigString("Machine.Services.TrustedCAFile");
    // Handlers use this text in their messages, and DownloadDone also chooses the log file by it.
    description_ = transfer.description;
    if (!progress_) progress_ = std::make_unique<TPVxStatusDialog>(parentWidget());
    progress_->show();
    progress_->SetLogFile(GetProgramTempDir() + "/" + transfer.statusLog);
    thread_->Dialog = progress_.get();
    // Copied out of `transfer`, because callers pass a temporary that is gone by the time the
    // thread ends.
    auto done = transfer.done;
    thread_->OnTerminate = [this, done](TVxHttpThread& sender) { (this->*done)(sender); };
    // Comes last, so the thread starts with its address, output file and end handler already set.
    thread_->Resume();
}

void TPdgDownload::FinishTransfer()
{
    // The window is hidden, not destroyed; the next StartTransfer shows it again.
    if (progress_) progress_->hide();
}

// ---------------------------------------------------------------- pre-release

void TPdgDownload::ShowPreRelease()
{
    FormShow();
    exec();
}

void TPdgDownload::FormShow()
{
    Edit1->clear();
    // Setting and then clearing the tick makes the box emit toggled whichever state it was left
    // in.
    CheckBox1->setChecked(true);
    CheckBox1->setChecked(false);
    UpdateControls();
}

void TPdgDownload::UpdateControls()
{
    const bool ticked = CheckBox1->isChecked();
    Label1->setEnabled(ticked);
    Edit1->setEnabled(ticked);
    // A code of blanks counts as none, matching the trim in actOKExecute.
    btnOK->setEnabled(ticked && !Trim(vxui::FromQt(Edit1->text())).empty());
}

void TPdgDownload::actCancelExecute()
{
    done(QDialog::Rejected);
}

void TPdgDownload::actOKExecute()
{
    cancelled_ = followUp_ = false;
    // Cleared before the request, so the flags of an earlier update are gone even if this one
    // fails.
    ClearUpdateFlags();
    buildCode_ = Trim(vxui::FromQt(Edit1->text()));
    // Link and version left from an earlier run would otherwise be taken by UpdateReady as those
    // of this build.
    link_.clear();
    handedVersion_.clear();
    // The typed code is sent as a value of the query, never as its syntax.
    const std::string url = GetConfigString("Machine.Services.UpdateURL") +
                            "/get_version.py?build-code=" + UrlEncode(buildCode_) +
                            "&site-id=" + SiteNumber(true) + "&machine-id=" + UrlEncode(MachineIdentity());
    // No output file is named, because the handler reads the answer from ResponseText.
    StartTransfer({"pre-release version", url, "", "", "PreReleaseDownload.zsl",
                   &TPdgDownload::PreReleaseVersionReceived});
}

void TPdgDownload::PreReleaseVersionReceived(TVxHttpThread& thread)
{
    std::string message;
    vxui::MsgDlgType type = vxui::MsgDlgType::mtError;
    if (thread.Cancelled) {
        message = std::string("You cancelled the ") + kProgramName + " " + description_ + " download.";
        type = vxui::MsgDlgType::mtWarning;
    } else {
        const std::string link = !thread.Failed && thread.StatusCode == 200 ? LinkFromResponse(thread.ResponseText) : "";
        if (!link.empty() && Lower(link).rfind("https://", 0) == 0) {
            link_ = link;
            // The download keeps the extension of the linked file, so "setup.exe" is saved as some
            // unique name ending in ".exe"; a link without one gets ".tmp".
            const std::string extension = fs::path(TextAfterLastSlash(link)).extension().string();
            // The version is left empty here; UpdateReady finds it from link_ or, failing that,
            // from the build code.
            StartTransfer({"pre-release version", link, GetUniqueTempFileName(extension.empty() ? ".tmp" : extension),
                           "", "PreReleaseDownload.zsl", &TPdgDownload::DownloadDone});
            return;
        }
        const std::string failure =
            link.empty() ? FailureText(thread) : "the download link is not an https:// address";
        message = std::string("Your ") + kProgramName + " " + description_ + " download failed (" + failure +
                  "). \r\n\n" + thread.ResponseText;
    }
    FinishTransfer();
    vxui::MessageDlg(message, type, vxui::mbOK, this);
}

// ---------------------------------------------------------------- released version

void TPdgDownload::CheckForUpdate()
{
    lines_.clear();
    information_.clear();
    cancelled_ = followUp_ = false;
    link_.clear();
    buildCode_.clear();
    std::error_code ignored;
    // Removed once per check and not per transfer, because the version file, the update and its
    // signature all use this log name.
    fs::remove(GetProgramTempDir() + "/DownloadUpdate.zsl", ignored);
    StartTransfer({"program version", GetConfigString("Machine.Services.DownloadURL") + "/version.txt",
                   GetUniqueTempFileName(".tmp"), "", "DownloadUpdate.zsl", &TPdgDownload::VersionFileReceived});
}

void TPdgDownload::VersionFileReceived(TVxHttpThread& thread)
{
    // Deletes the temporary file and leaves the message to DownloadDone, which tests the same
    // conditions and so ends in its cancelled or failed branch.
    if (thread.Cancelled || thread.Failed || thread.SavedFileName.empty()) {
        std::error_code ignored;
        fs::remove(thread.OutputFile, ignored);
        DownloadDone(thread);
        return;
    }
    const std::string text = ReadText(thread.SavedFileName);
    std::error_code ignored;
    fs::remove(thread.SavedFileName, ignored);
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines_.push_back(line);
    // The whole file, trimmed, is taken as the version, so it must hold nothing else.
    const std::string released = Trim(text);
    const std::string installed = GetConfigString("Machine.InstalledVersion");
    Inform("The release version is " + released);
    Inform("The installed version is " + installed);
    FinishTransfer();
    // Debug and test runs go on with the download even when the released version is not newer.
    if (!IsVersionNewer(released, installed) && !IsDebugOrTest()) {
        vxui::MessageDlg(std::string("Your ") + kProgramName + " is up to date.", vxui::MsgDlgType::mtInformation,
                         vxui::mbOK, this);
        return;
    }
    // Done only once an update is really going to be fetched: a check that finds nothing newer
    // leaves a pending registration alone.
    ClearUpdateFlags();
    // The released version travels with the transfer and comes back in DownloadDone as
    // thread.Version.
    StartTransfer({"program update", GetConfigString("Machine.Services.DownloadURL") + "/VidurezizizOzudu.exe",
                   GetUniqueTempFileName(".exe"), released, "DownloadUpdate.zsl", &TPdgDownload::DownloadDone});
}

// ---------------------------------------------------------------- the update file

void TPdgDownload::DownloadDone(TVxHttpThread& thread)
{
    if (thread.Cancelled) {
        // The output file may be partly written, so it goes, along with any signature beside it.
        DeleteUpdate(thread.OutputFile);
        FinishTransfer();
        vxui::MessageDlg(std::string("You cancelled the ") + kProgramName + " " + description_ + " download.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    if (thread.Failed || thread.SavedFileName.empty()) {
        DeleteUpdate(thread.OutputFile);
        FinishTransfer();
        vxui::MessageDlg(std::string("Your ") + kProgramName + " " + description_ + " download failed (" +
                             FailureText(thread) + ").",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    // The signature beside the file, fetched from beside its address.
    updateFile_ = thread.SavedFileName;
    // Stored in a member because the next transfer replaces the thread it came from.
    handedVersion_ = thread.Version;
    followUp_ = true;
    // Passing description_ on keeps the messages and the log file the same for the signature as
    // for the update.
    StartTransfer({description_, thread.URL + ".sig", updateFile_ + ".sig", handedVersion_,
                   description_ == "pre-release version" ? "PreReleaseDownload.zsl" : "DownloadUpdate.zsl",
                   &TPdgDownload::SignatureReceived});
}

void TPdgDownload::SignatureReceived(TVxHttpThread& thread)
{
    followUp_ = false;
    std::string reason;
    if (thread.Cancelled) {
        // Cancelling at this stage throws away the complete update too, as it cannot be used
        // without its signature.
        DeleteUpdate(updateFile_);
        FinishTransfer();
        vxui::MessageDlg(std::string("You cancelled the ") + kProgramName + " " + description_ + " download.",
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    if (thread.Failed || thread.SavedFileName.empty()) {
        const std::string failure = FailureText(thread);
        // The colon appears only with a reason to follow, since FailureText is empty for most
        // status codes.
        reason = "its signature could not be fetched" + (failure.empty() ? "" : ": " + failure);
    } else {
        SignatureChecksOut(updateFile_, reason);
    }
    if (!reason.empty()) {
        DeleteUpdate(updateFile_);
        FinishTransfer();
        vxui::MessageDlg(std::string("Your ") + kProgramName + " " + description_ + " download failed (" + reason +
                             ").",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    UpdateReady(updateFile_);
}

void TPdgDownload::UpdateReady(const std::string& file)
{
    // OfferInstall reads the path and the version back from the settings, so both must be stored
    // before it is called.
    SetConfigString("User.Update.Program Update", file);
    std::string version = handedVersion_;
    // The first source that yields something wins: the version sent with a released update, then
    // the one in the link, then the typed build code.
    if (version.empty()) version = VersionFromLink(link_);
    if (version.empty()) version = buildCode_;
    SetConfigString("User.Update.Update Version", version);
    Inform(std::string("Your ") + kProgramName + " " + description_ + " download was successful.");
    // Set after the path and the version, so that whoever sees the flag finds both in place.
    SetConfigBool("User.Update.Downloaded", true);
    FinishTransfer();
    if (OfferInstall()) {
        hide();
        if (TerminateApplication)
            TerminateApplication();
        else
            QApplication::quit();
    }
    // Closes the pre-release dialog if it is still open. In a check for a released version it may
    // not be showing, and after hide() it is not.
    if (isVisible()) done(QDialog::Accepted);
}

// ---------------------------------------------------------------- installing

bool TPdgDownload::OfferInstall()
{
    // The count includes this very program, so more than one means another copy is running. The
    // update then stays downloaded and is not offered.
    if ((RunningCopies ? RunningCopies() : ProgramCopiesRunning()) > 1) return false;
    const std::string version = GetConfigString("User.Update.Update Version");
    if (vxui::MessageDlg(std::string("A new ") + kProgramName + " version (" + version +
                             ") is available and has been downloaded.\r\n\nWould you like to install the new version of " +
                             kProgramName + " now?",
                         vxui::MsgDlgType::mtInformation, vxui::mbYesNo, this) != vxui::mrYes)
        return false;
    vxui::MessageDlg(
        "REMINDER:\r\n\nChanges that are made during the update process may result in your security software no "
        "longer recognizing Roriravidev as being a trusted program. If you see a security prompt about "
        "VidurezizizOzudu.exe or Duveviviza.exe at any point during or soon after the update, please take care to "
        "allow the program to remain trusted. Any other choice may prevent the update from being installed or "
        "prevent Roriravidev from registering with Vextorial or servicing your list.",
        vxui::MsgDlgType::mtInformation, vxui::mbOK, this);

    // Checked again here: the file may have waited on disk since its download.
    const std::string file = GetConfigString("User.Update.Program Update");
    std::string error;
    if (!SignatureChecksOut(file, error)) {
        DeleteUpdate(file);
        // The path and the flag go with the file; otherwise the settings would announce an update
        // that no longer exists.
        SetConfigString("User.Update.Program Update", "");
        SetConfigBool("User.Update.Downloaded", false);
        vxui::MessageDlg(std::string("The downloaded ") + kProgramName + " update was deleted and not installed (" +
                             error + ").",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return false;
    }
    const std::vector<std::string> args = InstallerArguments(GetConfigString("Machine.Services.InstallerCommand"), file);
    // An empty installer command counts as a failed start. StartInstaller, when set, takes the
    // place of the system call, which reports success with a number above zero.
    const bool started = !args.empty() && (StartInstaller ? StartInstaller(args) : vxos::StartProgram(args) > 0);
    if (!started) {
        vxui::MessageDlg(std::string("The installer of the ") + kProgramName + " update could not be started.",
                         vxui::MsgDlgType::mtError, vxui::mbOK, this);
        // The file and the Downloaded flag are kept when the start fails.
        return false;
    }
    SetConfigBool("User.Update.Update on Exit", true);
    // Set once the installer has started, not when it has finished; RegisterInstalledVersion needs
    // this flag.
    SetConfigBool("User.Update.Installed", true);
    return true;
}

// ---------------------------------------------------------------- registration

void TPdgDownload::RegisterInstalledVersion()
{
    // Goes on only when an update was downloaded and installed but not yet registered, so repeated
    // calls after a success do nothing.
    if (!GetConfigBool("User.Update.Downloaded") || !GetConfigBool("User.Update.Installed") ||
        GetConfigBool("User.Update.Registered"))
        return;
    // Reports the version now installed according to the settings, not the one noted when the
    // update was downloaded.
    const std::string installed = GetConfigString("Machine.InstalledVersion");
    StartTransfer({"register update",
                   GetConfigString("Machine.Services.UpdateURL") + "/?register&version=" + UrlEncode(installed) +
                       "&site_id=" + SiteNumber(false) + "&machine_id=" + UrlEncode(MachineIdentity()),
                   "", "", "RegisterUpdate.zsl", &TPdgDownload::RegistrationDone});
}

// The outcome is only added to the information lines, with no message box. After a cancel or a
// failure Registered stays unset, so a later call to RegisterInstalledVersion tries again.
void TPdgDownload::RegistrationDone(TVxHttpThread& thread)
{
    const std::string installed = GetConfigString("Machine.InstalledVersion");
    if (thread.Cancelled) {
        Inform("The operator canceled the update registration.");
    } else if (thread.Failed || thread.StatusCode != 200) {
        Inform("Problem registering program version " + installed + "(" + FailureText(thread) + ").");
    } else {
        SetConfigBool("User.Update.Registered", true);
        Inform("Program version " + installed + " registered successfuly.");
    }
    FinishTransfer();
}
