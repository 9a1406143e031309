// TPdgListSetup: the "Configure List" dialog, where a publication's list is
// set up. Nine pages: General, Periodical Mail, Marketing Mail,
// Subscriptions, Bundles, Sublists, Audit Codes, Defaults, Districts.
//
// The keys are edited through a configuration tree of the dialog's own (a
// second service bound to the open list), made when the dialog is shown and
// taken down when it closes, so nothing reaches the list before Apply. The
// audit tables and the carrier defaults are edited in the list data module's
// set-up transaction through the dialog's edit controller. Apply writes both
// and has the program's main configuration read the list again.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "listconfig/contacts/TVxContact.h"
#include "listconfig/setup/ListSetupKeys.h"
#include "listconfig/setup/TPdgSchedule.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;
class TListConfigSession;
class TPdgContactInfo2cn;
class TPdgContactInfo3C;
class TvxConfig;
class TVxFBDataSet;
class TVxPostalTables;

class TPdgListSetup : public TPVxDialog {
public:
    // Makes the dialog's own configuration service and tree over the open
    // list; the program's Python engine and the list data module by default.
    using TSessionFactory = std::function<std::unique_ptr<TListConfigSession>()>;

    explicit TPdgListSetup(QWidget* parent = nullptr);
    ~TPdgListSetup() override;

    TSessionFactory MakeSession;

    // Form handlers.
    void FormShow();
    bool FormCloseQuery();
    void FormClose() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void btnOkClick();
    void btnCancelClick();
    void Apply();

    void OpenSettings();
    void LoadSettings();
    void SaveSettings();
    void RevertChanges();
    void MarkChanged();
    void ConfigChange();
    void StateChange();
    void UpdateStates();
    bool SavePendingChanges();
    void CheckRenewalReturnAddress();
    void btnRenewalReturnAddressClick();
    void Button5Click();
    void teDealerDecimalsChange();
    void NumberEditExit(const TKeyBinding& binding);
    void te2cPublicationNumberExit();
    void CheckStandardBundleRoutes();
    void btnNPScheduleClick();
    void btnShopperScheduleClick();
    void btnNotificationScheduleClick();

    // The pending schedules, written by SaveSettings.
    TPublicationSchedule NewspaperSchedule, ShopperSchedule;
    TNotifySchedule NotifySchedule;
    // The schedule dialogs: shown modally unless a test answers them.
    std::function<bool(TPdgSchedule&)> ShowSchedule = [](TPdgSchedule& d) { return d.exec() == QDialog::Accepted; };
    std::function<bool(TPdgNotificationSchedule&)> ShowNotificationSchedule =
        [](TPdgNotificationSchedule& d) { return d.exec() == QDialog::Accepted; };

    // The pending contacts, written by SaveSettings.
    TPeriodicalContacts PeriodicalContacts;
    TMarketingContacts MarketingContacts;
    void btnContactInformation2cClick();
    void btnContactInformation3cClick();
    // The contact dialogs: shown modally unless a test answers them.
    std::function<bool(TPdgContactInfo2cn&)> ShowPeriodicalContacts;
    std::function<bool(TPdgContactInfo3C&)> ShowMarketingContacts;

    // The small tables of the list.
    void btnShopperCoverageClick();
    void btnPaymentCodesClick();
    void actDeliveryTypeExecute();
    void actPayTypeExecute();
    void btnEditMessageClick();

    // Audit codes.
    int CategoryUseCount();
    void EnableCategoryActions();
    void actAuditAddCategoryExecute();
    void actAuditRemoveCategoryExecute();

    // The 6-character Non-DDU drop site key of a 5-character ZIP, else empty;
    // the postal tables are loaded once per process and shared.
    static std::string LookupLocaleCode(const std::string& zip);
    // The shared tables (of the default folder unless set before first use).
    static const TVxPostalTables& PostalTables();
    static void SetPostalTablesFolder(const std::string& folder);

    // The shopper bundle routes' two options, edited in the route table editor.
    bool BundleRoutesOverride() const { return bundleRoutesOverride_; }
    bool BundleRoutesResidentialOnly() const { return bundleRoutesResidentialOnly_; }
    void SetBundleRouteOptions(bool overrideSaturation, bool residentialOnly);

    bool Changed() const { return changed_; }
    TvxConfig* Config() const;
    QWidget* Control(const std::string& name) const;
    QTabWidget* Pages() const { return tsListSetup_; }
    TVxDataEvents& Events() { return VxDataEvents1; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int result) override;

private:
    void BuildPages();
    void BuildGeneralPage();
    void BuildMailPage(const char* sheet, const char* caption, const std::vector<TKeyBinding>& bindings);
    void BuildSubscriptionsPage();
    void BuildGridPage(const char* sheet, const char* caption, const char* group, const char* grid,
                       std::initializer_list<const char*> columns, const char* add, const char* edit,
                       const char* remove);
    void BuildAuditPage();
    void BuildDefaultsPage();
    void BuildButtons();
    template <class T>
    T* Make(const char* name, QWidget* parent);
    void Bind(QAbstractButton* button, TChangeMark mark);
    void Bind(QLineEdit* edit, TChangeMark mark);
    void Bind(QComboBox* box, TChangeMark mark);

    void FillLookup(QComboBox* box, const char* lookup);
    void OpenSetupData();
    void FillAuditGrids();
    void FillCounterGrids();
    void PostCarrierDefaults();
    void FillGrid(QTableWidget* grid, TVxFBDataSet& data, std::initializer_list<const char*> fields);
    void LoadBindings(const std::vector<TKeyBinding>& bindings);
    void SaveBindings(const std::vector<TKeyBinding>& bindings);
    void UpdateMailPageStates();
    void SetChoice(QRadioButton* a, QRadioButton* b, QRadioButton* chosen);
    void ShowReturnAddress();
    TContactKeyAccess ContactKeys();
    void LoadSchedules();
    void SaveSchedules();

    std::string ReadString(const std::string& key);
    int ReadInteger(const std::string& key);
    bool ReadBoolean(const std::string& key);
    void Write(const std::string& key, const std::string& value);
    void Write(const std::string& key, int value);
    void Write(const std::string& key, bool value);

    TVxDataEvents VxDataEvents1;
    std::unique_ptr<TListConfigSession> session_;
    std::string designCaption_;
    bool changed_ = false;
    bool busy_ = false;
    bool opened_ = false;
    // Pending values of the sub-dialogs.
    bool bundleRoutesOverride_ = false;
    bool bundleRoutesResidentialOnly_ = false;

    std::map<std::string, QWidget*> controls_;
    QTabWidget* tsListSetup_ = nullptr;
    QCheckBox *cbEnableNewspaper_ = nullptr, *cbEnableShopper_ = nullptr, *cbLimitShopperCoverage_ = nullptr,
              *cbPrintReturnAddress_ = nullptr;
    QRadioButton *rbPeriodicalMail_ = nullptr, *rbStandardMail_ = nullptr, *rbShopperDraw_ = nullptr,
                 *rbShopperList_ = nullptr, *rbAutomateNone_ = nullptr, *rbAutomateNonDuplicated_ = nullptr,
                 *rbAutomateFullCoverage_ = nullptr;
    QGroupBox *gbShopperType_ = nullptr, *gbAutomatedShopper_ = nullptr;
    QLabel* lblAddressQuality_ = nullptr;
    QComboBox* dbcbAddressQuality_ = nullptr;
    QLineEdit *tePOEZip_ = nullptr, *tePOEPlus4_ = nullptr, *tePOECity_ = nullptr, *teLocaleCode_ = nullptr,
              *teDealerDecimals_ = nullptr;
    QPushButton *btnOk_ = nullptr, *btnCancel_ = nullptr, *btnApply_ = nullptr;
    QTableWidget *tlZone_ = nullptr, *tlCategory_ = nullptr, *tlCounters_ = nullptr, *tlOther_ = nullptr;
    std::map<std::string, QLineEdit*> cdraEdits_;
};
