// The about dialog.
#include "shell/dialogs/TPdgAbout.h"

#include "foundation/config/utConfig.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"
#include "session/list/VxProgramVersion.h"
#include "shell/window/VxSystemFacts.h"

#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextEdit>

#include <cmath>
#include <cstdio>

// Builds the about dialog at fixed positions and fills it each time it is run. Execute calls
// FormShow, which gathers the facts into local strings, puts them in the labels and then logs from
// the same strings, before the modal loop starts. Logger, PostalVersions and OpenOnDesktop are
// optional hooks: without them nothing is logged, the postal versions stay blank and links go to
// the platform's own opener. The static text readers need no dialog object.
TPdgAbout* dgAbout = nullptr;

namespace {

constexpr const char* kNotice =
    "This program carries information of the United States Postal Service: the City State file, the "
    "Delivery Statistics file, the Labeling Lists and the Zone Charts, as published by the USPS and "
    "installed with the program's postal tables. Their dates are shown above.\n\n"
    "USPS, United States Postal Service, ZIP Code, ZIP+4, CASS, PostalOne!, Intelligent Mail and "
    "Periodicals are trademarks of the United States Postal Service. Their use here does not imply any "
    "endorsement by the USPS.";

// The label becomes a child of the group box, so its position is relative to the box and Qt
// deletes it together with the box.
QLabel* Caption(QGroupBox* group, const char* text, int y)
{
    auto* label = new QLabel(QString::fromLatin1(text), group);
    label->setGeometry(8, y, 150, 18);
    return label;
}

QLabel* Value(QGroupBox* group, const char* name, int y)
{
    auto* label = new QLabel(group);
    label->setObjectName(name);
    label->setGeometry(160, y, 216, 18);
    // Lets the user mark a value with the mouse and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

TPdgAbout::TPdgAbout(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgAbout");
    setWindowTitle(QStringLiteral("About Vextorial Roriravidev"));
    SetDesignSize(562, 587);
    auto* program = new QGroupBox(QStringLiteral("Program"), this);
    program->setGeometry(8, 8, 386, 86);
    Caption(program, "Program Version:", 20);
    lblProgramVersion = Value(program, "lblProgramVersion", 20);
    Caption(program, "Postal Sort Version:", 40);
    lblPostalSortVersion = Value(program, "lblPostalSortVersion", 40);
    Caption(program, "Site Number:", 60);
    lblSiteNumber = Value(program, "lblSiteNumber", 60);

    auto* system = new QGroupBox(QStringLiteral("System"), this);
    system->setGeometry(8, 100, 386, 126);
    lblSystem = Value(system, "lblSystem", 20);
    // This line has no caption beside it, so it is moved from the value column to the left edge
    // and widened.
    lblSystem->setGeometry(8, 20, 370, 18);
    Caption(system, "Up Time:", 40);
    lblUpTime = Value(system, "lblUpTime", 40);
    Caption(system, "Available/Total Memory:", 60);
    lblMemory = Value(system, "lblMemory", 60);
    Caption(system, "Available /Total Drive C:", 80);
    lblDrive = Value(system, "lblDrive", 80);
    lblAdvanced = new QLabel(QStringLiteral("<a href=\"sysinfo\">Advanced System Information</a>"), system);
    lblAdvanced->setObjectName("lblAdvanced");
    lblAdvanced->setGeometry(8, 100, 370, 18);
    // The href "sysinfo" only makes the text clickable. The handler ignores it and opens a fixed
    // file, through the hook when one is set at the time of the click.
    connect(lblAdvanced, &QLabel::linkActivated, this, [this] {
        // The desktop's own system information: the system's release file.
        if (OpenOnDesktop) OpenOnDesktop("/etc/os-release");
        else vxui::OpenOnDesktop("/etc/os-release", this);
    });

    auto* tables = new QGroupBox(QStringLiteral("Postal Tables"), this);
    tables->setGeometry(8, 232, 386, 270);
    Caption(tables, "Postal Tables Version:", 20);
    lblTablesVersion = new QLabel(tables);
    lblTablesVersion->setObjectName("lblTablesVersion");
    lblTablesVersion->setGeometry(8, 40, 370, 18);
    reNotice = new QTextEdit(tables);
    reNotice->setObjectName("reNotice");
    reNotice->setReadOnly(true);
    reNotice->setPlainText(QString::fromLatin1(kNotice));
    reNotice->setGeometry(8, 64, 370, 198);

    lblWeb = new QLabel(QString("<a href=\"%1\">%1</a>").arg(QString::fromLatin1(kWebAddress)), this);
    lblWeb->setObjectName("lblWeb");
    lblWeb->setGeometry(8, 512, 300, 18);
    // QLabel opens no link by itself unless told to, so the click has to be handled here.
    connect(lblWeb, &QLabel::linkActivated, this, [this] {
        if (OpenOnDesktop) OpenOnDesktop(kWebAddress);
        else vxui::OpenOnDesktop(kWebAddress, this);
    });
    btnOK = new QPushButton(QStringLiteral("&OK"), this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(319, 554, 75, 25);
    // Makes Enter close the dialog as a click on OK does.
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
}

// A press that reaches the dialog itself moves the focus to OK, for example out of the notice
// text, before the usual handling goes on.
void TPdgAbout::mousePressEvent(QMouseEvent* event)
{
    btnOK->setFocus();
    TPVxDialog::mousePressEvent(event);
}

std::string TPdgAbout::GetDiskFree() { return FormatByteSize(DiskFreeBytes()); }
std::string TPdgAbout::GetDiskSize() { return FormatByteSize(DiskSizeBytes()); }
std::string TPdgAbout::GetAvailableMemory() { return FormatByteSize(AvailableMemoryBytes()); }
std::string TPdgAbout::GetTotalMemory() { return FormatByteSize(TotalMemoryBytes()); }
// Free space comes first and the total second, in the order the caption beside the value gives
// them.
std::string TPdgAbout::GetDriveSpaceText() { return GetDiskFree() + " / " + GetDiskSize(); }
std::string TPdgAbout::GetMemoryText() { return GetAvailableMemory() + " / " + GetTotalMemory(); }

// The whole part of `days` is the day count and the fraction is the time of day. 1.5 gives "1 day
// 12:00:00.000" and 2.25 gives "2 days 06:00:00.000". Exactly 0 stands for an unknown up time, not
// for a machine just started.
std::string TPdgAbout::UpTimeText(double days)
{
    if (days == 0) return "N/A";
    const long whole = static_cast<long>(std::floor(days));
    char text[64];
    // Only a count of exactly 1 drops the "s", so an up time under one day reads "0 days". The
    // size passed to snprintf bounds the text to the buffer.
    std::snprintf(text, sizeof text, "%ld day%s %s", whole, whole == 1 ? "" : "s",
                  FormatDateTimeUS("hh:nn:ss.zzz", days - whole).c_str());
    return text;
}

void TPdgAbout::Log(const std::string& text)
{
    // Without a logger the line is dropped, so callers need no test of their own.
    if (Logger) Logger->Info("dgAbout: " + text);
}

void TPdgAbout::FormShow()
{
    // Cleared before anything is read: if a reader throws, the labels stay blank and do not show
    // figures from an earlier opening.
    for (QLabel* label : {lblProgramVersion, lblPostalSortVersion, lblSiteNumber, lblUpTime, lblMemory, lblDrive,
                          lblSystem, lblTablesVersion})
        label->clear();
    Log("Help | About");
    Log("GetSystemUpTime");
    // The reader reports its own steps through the callback, so they land in the log between the
    // lines written here.
    const double days = GetSystemUpTime([this](const std::string& line) { Log(line); });
    Log(days != 0 ? "Format up time" : "Unknown up time");
    const std::string upTime = UpTimeText(days);
    if (days != 0) Log("Formatted");

    const std::string version = ProgramFileVersion() + " T";
    // Starts with two empty texts, which are what the labels get when the hook is unset.
    TPostalVersions postal;
    if (PostalVersions) postal = PostalVersions();
    const std::string systemText = OperatingSystemText();
    const std::string memory = GetMemoryText();
    const std::string drive = GetDriveSpaceText();
    // The configuration may not be loaded when the dialog opens. The site then shows as 0 and no
    // setting is read.
    const std::string site = ConfigTree ? std::to_string(GetConfigInt("User.SiteID")) : "0";

    lblProgramVersion->setText(vxui::ToQt(version));
    lblPostalSortVersion->setText(vxui::ToQt(postal.sortVersion));
    lblTablesVersion->setText(vxui::ToQt(postal.tablesVersion));
    lblSystem->setText(vxui::ToQt(systemText));
    lblUpTime->setText(vxui::ToQt(upTime));
    lblMemory->setText(vxui::ToQt(memory));
    lblDrive->setText(vxui::ToQt(drive));
    lblSiteNumber->setText(vxui::ToQt(site));

    Log("Program Version:" + version);
    Log("Postal Tables Version: " + postal.tablesVersion);
    Log(systemText);
    Log("Up Time: " + upTime);
    Log("Available/Total Memory: " + memory);
    Log("Available /Total Drive C: " + drive);
    Log("Site Number: " + site);
}

int TPdgAbout::Execute()
{
    // Must come before exec, which does not return until the dialog is closed.
    FormShow();
    return exec();
}
