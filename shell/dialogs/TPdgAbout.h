// TPdgAbout ("About Vextorial Roriravidev"): the program's and the postal
// engine's versions, the site number and a few facts about the computer
// (up time, memory, the drive of the user's files, the system). Every value
// shown is also written to the log when a logger is set.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>

class QLabel;
class QPushButton;
class QTextEdit;
class TvxLogger;

// The two version texts of the postal engine.
struct TPostalVersions {
    std::string sortVersion;
    std::string tablesVersion;  // "M: <model>; D: <delstat>; Z: <tables>"
};

class TPdgAbout : public TPVxDialog {
public:
    explicit TPdgAbout(QWidget* parent = nullptr);

    TvxLogger* Logger = nullptr;
    // Makes a postal engine for the moment and reads its versions; unset:
    // the postal engine is not part of the build.
    std::function<TPostalVersions()> PostalVersions;
    // Opens an address or program with the desktop; tests replace it.
    std::function<void(const std::string&)> OpenOnDesktop;

    // Readers shared with the list opening.
    static std::string GetDiskFree();
    static std::string GetDiskSize();
    static std::string GetAvailableMemory();
    static std::string GetTotalMemory();
    static std::string GetDriveSpaceText();
    static std::string GetMemoryText();
    // "N day(s) hh:nn:ss.zzz", or "N/A" for 0.
    static std::string UpTimeText(double days);

    void Log(const std::string& text);
    // Fills the labels (the showing of the dialog).
    void FormShow();
    int Execute();

    static constexpr const char* kWebAddress = "https://www.vextorial.example/";

    QLabel* lblProgramVersion;
    QLabel* lblPostalSortVersion;
    QLabel* lblSiteNumber;
    QLabel* lblUpTime;
    QLabel* lblMemory;
    QLabel* lblDrive;
    QLabel* lblSystem;
    QLabel* lblTablesVersion;
    QLabel* lblAdvanced;
    QLabel* lblWeb;
    QTextEdit* reNotice;
    QPushButton* btnOK;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The one dialog of the run (set while it lives).
extern TPdgAbout* dgAbout;
