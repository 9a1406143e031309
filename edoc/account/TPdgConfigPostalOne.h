// TPdgConfigPostalOne: the dialog "Configure PostalOne! Account", where a
// user keeps the open list's PostalOne! settings: the Business Customer
// Gateway login and, per mail class, the Mailer ID, publication or permit
// data, CRIDs, the shared-Mailer-ID rank and the Full-Service options. It
// shows where each class sends (TEM or production), previews the next
// mail-piece serial and the By/For parties, and verifies a class against
// PostalOne! before it goes to production. It also holds the list
// validation for eDoc (ListValidation.cpp), which runs with the dialog hidden.
//
// The password is kept only as TvxCrypto cipher text; the edits show a mask
// of asterisks, and a mask is never taken for a new password.
#pragma once

#include "base/VxCalendar.h"
#include "edoc/setup/MXEPSetupRts.h"
#include "foundation/data/VxDataValidation.h"
#include "foundation/forms/VxDialog.h"

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TPVxDBTextEdit;
class TPVxDBZIPEdit;
class TpdgMXEP;
class TvxLogger;

class TPdgConfigPostalOne : public TPVxDialog {
public:
    explicit TPdgConfigPostalOne(QWidget* parent = nullptr);

    // ---- form ----
    TPVxDBTextEdit *PVxDBTextEdit1, *PVxDBTextEdit2, *PVxDBTextEdit3, *PVxDBTextEdit4, *PVxDBTextEdit5,
        *PVxDBTextEdit6, *PVxDBTextEdit7, *PVxDBTextEdit8, *PVxDBTextEdit9, *PVxDBTextEdit10, *PVxDBTextEdit11,
        *PVxDBTextEdit12, *PVxDBTextEdit13, *PVxDBTextEdit14, *PVxDBTextEdit15;
    TPVxDBZIPEdit* PVxDBZIPEdit2;
    QLabel* Label12;  // the password mismatch
    QGroupBox *gbPeriodical, *gbPeriodicalByFor, *gbStandard, *gbStandardByFor;
    QCheckBox *cbPeriodicalSharedMID, *cbUseFullServicePeriodical, *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox5;
    QCheckBox *cbStandardSharedMID, *cbUseFullServiceStandard, *cbStandardFullServiceACS, *cbStandardTraceIMB,
        *CheckBox4, *CheckBox6;
    QComboBox *cobPeriodicalSharedRank, *cobStandardSharedRank;
    QLineEdit *Edit1, *Edit2;  // next mail-piece serials
    QLabel *lblPerBy, *lblPerFor, *lblStdBy, *lblStdFor;
    QAction *actTestConnectionPeriodical, *actTestConnectionStandardMail, *actOK, *actCancel;
    QPushButton *btnTestPeriodical, *btnTestStandard, *Button5;

    std::array<TPostalOneSettingEntry, 16> SettingEntries;
    bool SendLogsOnClose = false;
    bool ValidateOnOK = false;

    // The eDoc dialog the verifications run through (the process-wide one
    // unless set), and the log folder of the verifications.
    TpdgMXEP* Session = nullptr;
    std::string DialogLogFolder;
    // Looks a ZIP code's Non-DDU drop site key up (the list configuration's lookup).
    std::function<std::string(const std::string&)> LookupLocaleCode;
    // The next issue dates after a last close date: {newspaper, shopper} as "mm/dd/yyyy".
    std::function<std::pair<std::string, std::string>(TDateTime)> NextIssueDates;

    // ---- events ----
    void FormCreate() override;
    void FormShow();
    void FormActivate() override;
    void actOKExecute();
    void actCancelExecute();
    void actTestConnectionPeriodicalExecute();
    void actTestConnectionStandardMailExecute();
    void PasswordExit(int entry);
    void PVxDBTextEdit8Exit();

    // ---- operations ----
    void LoadSettings();
    void SaveSettings(int mailClass);
    bool CheckPasswords();
    void UpdateEnvironmentState();
    void RefreshRequiredAndByFor();
    void UpdatePeriodicalSerialPreview();
    void UpdateMarketingSerialPreview();
    void LookupDropSiteKey();
    void VerifyPeriodicalConnection();
    void VerifyMarketingConnection();

    // List validation for eDoc: mailClass 0 both, 1 Periodicals, 2 Marketing
    // Mail; the message is shown in a warning box with an Ignore button when
    // `showMessage`. True when nothing was found.
    bool ValidateListConfiguration(unsigned char mailClass, bool showMessage, bool reprintHint, TvxLogger* logger);
    void ValidateAll(TvxLogger* logger);
    // The message of the latest validation, line by line.
    std::vector<std::string> LastValidationLines;

    // "<folder>/" from the program's temporary folder; "\\VEXTO" loses its first backslash.
    static std::string MakeDialogLogFolder(const std::string& tempFolder);

protected:
    void showEvent(QShowEvent* event) override;

private:
    TpdgMXEP& SessionDialog();
    void BuildForm();
    void UpdateSerialPreview(bool periodical);
    void VerifyConnection(bool periodical);
    TVxDataValidation mailerIdRule_, dropSiteRule_;
    QString periodicalCaption_, standardCaption_;
};

// The one dialog of the process (made at start-up); null before.
extern TPdgConfigPostalOne* dgConfigPostalOne;
