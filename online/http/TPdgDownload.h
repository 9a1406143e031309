// TPdgDownload: downloads a new version of the program and starts its
// installation: the released version on request, a pre-release build named
// by a build code from Vextorial's support, and, after an update was
// installed, the registration of the installed version with the service.
// Every transfer is one HTTPS GET on a TVxHttpThread (the peer verified),
// to the hosts of Machine.Services.UpdateURL and DownloadURL. A downloaded
// file is kept only when its detached signature (the same address + ".sig")
// checks out against the key of Machine.Services.UpdatePublicKey, and is
// checked again before Machine.Services.InstallerCommand runs it (an
// argument vector, never a shell).
//
// The dialog is the pre-release form ("Download a Pre-release Version of
// Roriravidev"); the end events of the transfers run on the main thread.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPVxStatusDialog;
class TVxHttpThread;

class TPdgDownload : public TPVxDialog {
public:
    explicit TPdgDownload(QWidget* parent = nullptr);
    ~TPdgDownload() override;

    static constexpr const char* kProgramName = "Roriravidev";

    // ---- replaceable for tests ----
    // Starts the installer's argument vector; true when it started.
    std::function<bool(const std::vector<std::string>&)> StartInstaller;
    // How many running processes carry the program file's name.
    std::function<int()> RunningCopies;
    // Ends the program after the installer started.
    std::function<void()> TerminateApplication;

    // ---- commands ----
    void ShowPreRelease();
    void FormShow();
    void UpdateControls();
    void actOKExecute();
    void actCancelExecute();
    void CheckForUpdate();
    bool OfferInstall();
    void RegisterInstalledVersion();
    // True while a transfer runs.
    bool Busy() const;

    // The version a pre-release link names: the last path segment that splits
    // at "." into four parts whose third part has five characters and a
    // positive value; empty when none does.
    static std::string VersionFromLink(const std::string& link);
    // The download link of a pre-release answer: between the two double
    // quotes after "<a href="; empty when there is none.
    static std::string LinkFromResponse(const std::string& response);
    // The installer's argument vector: the command's blank-separated words,
    // "{file}" replaced by the file.
    static std::vector<std::string> InstallerArguments(const std::string& command, const std::string& file);

    // The messages shown (tests read them from the boxes); the progress
    // dialog's information lines of the last transfer.
    const std::vector<std::string>& InformationLines() const { return information_; }

    QCheckBox* CheckBox1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* btnOK;

private:
    struct TTransfer {
        std::string description, url, localFile, version, statusLog;
        void (TPdgDownload::*done)(TVxHttpThread&);
    };
    void StartTransfer(const TTransfer& transfer);
    void FinishTransfer();
    std::string FailureText(const TVxHttpThread& thread) const;
    void Inform(const std::string& line);

    void PreReleaseVersionReceived(TVxHttpThread& thread);
    void VersionFileReceived(TVxHttpThread& thread);
    void DownloadDone(TVxHttpThread& thread);
    void SignatureReceived(TVxHttpThread& thread);
    void RegistrationDone(TVxHttpThread& thread);
    // The update file was fetched and verified: remembered and offered.
    void UpdateReady(const std::string& file);
    bool SignatureChecksOut(const std::string& file, std::string& error) const;
    void DeleteUpdate(const std::string& file);
    void ClearUpdateFlags();

    std::unique_ptr<TVxHttpThread> thread_;
    std::unique_ptr<TPVxStatusDialog> progress_;
    std::vector<std::string> lines_;
    std::vector<std::string> information_;
    std::string description_;
    std::string buildCode_;
    std::string link_;
    std::string updateFile_;
    std::string handedVersion_;
    bool cancelled_ = false;
    bool followUp_ = false;
};

// The one dialog of the run (set while it lives).
extern TPdgDownload* dgDownload;
