// TFullServiceWizard: what the two Full-Service set-up wizards share. A
// wizard takes the user through configuring one mail class of the open list
// for Full-Service Intelligent Mail eDoc: the Business Customer Gateway
// login (verified by a test session with the Postal Communicator), the
// class's permit or publication data, Mailer ID, CRIDs, EPS number and
// shared-Mailer-ID rank, a test mailing-group opening in TEM and then in
// production, and on its last step it stores everything, switches
// Full-Service on and records whether the class may go to production.
// Nothing is stored before the last step.
//
// A derived wizard describes its class (TClassSpec): its entries (one
// configuration key and edit each), its steps (what each page asks and when
// Next opens), and the test identity of its class.
#pragma once

#include "edoc/setup/MXEPSetupRts.h"
#include "edoc/wizards/VxWizard.h"
#include "foundation/data/VxDataValidation.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QRadioButton;
class QVBoxLayout;
class TPVxDBTextEdit;
class TpdgMXEP;
class VxDataAwareEdit;

class TFullServiceWizard : public TPVxWizard {
public:
    enum class TPageKind { Introduction, Login, VerifyLogin, Entry, OptionalEntry, SharedMID, TestSubmission, Congratulations };
    enum class TEntryRule { Text, Password, Digits, PermitNumber, MailerID, Zip9, DropSiteKey, Optional, OptionalDigits };

    struct TEntrySpec {
        const char* key;  // empty: the password confirmation
        const char* edit;
        int maxLength;
        TEntryRule rule;
    };
    struct TStepSpec {
        const char* label;
        TPageKind kind;
        int entry = -1;                // the entry the page edits
        const char* caption = "";      // beside the edit
        std::vector<QString> texts{};  // the prompt above the edit, then the explanations
        const char* link = nullptr;    // "Source:" and a web address
    };
    struct TClassSpec {
        char mailClass;             // 'P' or 'S'
        const char* caption;        // the form's caption
        const char* className;      // "Periodical Mail", "Marketing Mail"
        const char* mailXMLPrefix;  // "List.MailXML.Periodical."
        std::vector<TEntrySpec> entries;
        std::vector<TStepSpec> steps;  // steps 1 to N
    };

    TFullServiceWizard(const TClassSpec& spec, QWidget* parent);

    // Steps both wizards ask the same way.
    static TStepSpec IntroductionStep(const char* welcome);
    static TStepSpec MailerIDStep(int entry);
    static TStepSpec CridStep(int entry);
    static TStepSpec EpsStep(int entry, const char* label, const char* prompt, const char* link);
    static TStepSpec CongratulationsStep(const char* className);
    static const char* const kEpsLink;
    static const char* const kCapsLink;

    // ---- form (besides the base form's) ----
    QLabel *lblClassName, *lblPasswordMismatch, *lblLoginResult, *lblTestResult;
    QLabel *lblJavaLink3, *lblJavaLink9;  // on the login check and the test step
    QLabel *lblConnectivityRow, *lblTemRow, *lblProductionRow;
    QLabel *lblConnectivityStatus, *lblTemStatus, *lblProductionStatus;
    QRadioButton *rbSharedYes, *rbSharedNo;
    QComboBox* cobSharedRank;
    QLabel *lblRank1, *lblRank2, *lblVolumeWarning;
    QAction *actConfigureNow, *actRemindLater;
    QPushButton *btnConfigureNow, *btnRemindLater;

    std::vector<TPostalOneSettingEntry> SettingEntries;
    bool PasswordConfirmed = false;
    bool ProductionVerified = false;

    // The eDoc dialog the tests run through (the process-wide one unless set).
    TpdgMXEP* Session = nullptr;
    // Opens a web address (the shell's "open"; tests record it).
    std::function<void(const std::string&)> OpenLink;
    // Pause between the TEM and the production test (11 of these), and
    // before the login check reads the communicator's log.
    int ProductionPauseMs = 150;
    int LoginLogPauseMs = 500;

    // The edit of an entry.
    VxDataAwareEdit* EntryEdit(int entry) const;
    // The step that edits an entry, 0 when none.
    int StepOf(TPageKind kind) const;

    // ---- events ----
    void FormShow() override;
    void actConfigureNowExecute();
    void actRemindLaterExecute();
    void EntryChanged(int entry);
    void EntryLeft(int entry);
    void SharedChanged();

    // ---- operations ----
    // The login check of step 2: true when Next may open.
    bool CheckLogin();
    void UpdateSharedMID();
    // Weekly mail volume of the class: serials one issue needs times issues a week.
    int WeeklyVolume() const;
    // kind 0 login check, 1 TEM test, 2 production test; true when the test connection succeeded.
    bool RunWizardTest(int kind);
    // The last step: every changed value, Full-Service on, the production flag.
    void StoreSettings();

protected:
    void cxPageControl1Change() override;
    // The class's test identity for kinds 1 and 2 (kind 0 uses "Test" and "Bad Data").
    virtual void SetTestIdentity(TpdgMXEP& d, int kind) = 0;
    std::string EntryText(int entry) const;

    const TClassSpec& spec_;

private:
    void BuildPages();
    void BuildLoginPage(int step);
    void BuildEntryPage(int step, const TStepSpec& s);
    void BuildSharedPage(int step);
    void BuildTestPage(int step, const TStepSpec& s);
    void MakeEdits();
    QLabel* MakeLink(QWidget* parent, const char* name, const std::string& address);
    void PreparePage(int step);
    void VerifyLogin();
    void RunProductionTests();
    void EnableNext(bool enable);
    void FocusNext();
    bool StepComplete(int step);
    TpdgMXEP& SessionDialog();

    std::map<std::string, VxDataAwareEdit*> edits_;
    TVxDataValidation mailerIdRule_, dropSiteRule_;
    bool loading_ = false;
    bool checkingLogin_ = false;
    QLabel* lastResultLabel_ = nullptr;
};
