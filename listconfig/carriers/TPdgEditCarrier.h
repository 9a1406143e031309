// TPdgEditCarrier: the edit dialog of one rack, dealer, home delivery route
// or contractor: the carrier's record (name and address, or a route's name
// and contractor) on top, its pages below ("Actual Draw", the expected draw
// pages, "History", a dealer's "Balance", a contractor's "Amounts",
// "Notes"), with OK, Cancel and Apply over the dialog's own transaction.
// TPdgEditRack, TPdgEditAgent, TPdgEditDR and TPdgEditContractor give the
// entry operations their own names; what differs between the carriers is
// their TCarrierKind.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"
#include "listconfig/carriers/CarrierKinds.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QTableWidget;
class TPdmEditCarrier;
class TPfrCarrierIssue;
class TPfrNotes;
class TVxFBDataSource;
class VxDataAwareEdit;

// What the dialogs read of the list's configuration.
struct TCarrierSettings {
    bool shopperEnabled = false;  // List.Shopper.Enabled
    int dealerDecimals = 2;       // List.Dealer.Edit.DecimalPlaces
    int newspaperType = 1;        // List.Newspaper.Type
};
TCarrierSettings ReadCarrierSettings();

class TPdgEditCarrier : public TPVxDialog {
public:
    TPdgEditCarrier(TPdmEditCarrier& data, const TCarrierSettings& settings, QWidget* parent = nullptr);
    ~TPdgEditCarrier() override;

    // Shows the dialog modally; true for OK (tests answer it here).
    std::function<bool(TPdgEditCarrier&)> ShowDialog = [](TPdgEditCarrier& d) { return d.exec() == Accepted; };

    // Entry operations of the list tab.
    int AddCarrier();               // the new number (also when cancelled); 0 when none is free
    bool EditCarrier(int id);       // true for OK
    int RemoveCarrier(int id);      // -1 declined; else the number then current (0 for none)
    void ToggleActive(int id);
    // The list closes under the open dialog: its edits are dropped without a
    // question and it closes, reading nothing of the list from then on.
    void Abandon();

    void FormActivate() override;
    void FormClose() override;
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift) override;
    void PageControl1Change();
    bool actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    void TakeSnapshot();
    bool IsModified();
    void EnsureEditing();
    void eventsBeforeApply();
    void SetEditable(bool editable);

    // Record frame.
    void Initialize();
    void Terminate();
    void NameTypeChange();
    void CheckCASS();

    const TCarrierKind& Kind() const { return kind_; }
    TVxDataEvents& Events() { return events_; }
    QTabWidget* Pages() const { return pages_; }
    TPfrCarrierIssue* IssueFrame() const { return issue_; }
    QWidget* Control(const std::string& name) const;
    VxDataAwareEdit* FieldEdit(const std::string& field) const;
    QComboBox* NameTypeBox() const { return cbNameType_; }
    int CurrentId();
    bool Adding() const { return adding_; }
    // Writes a typed text into the field edit, as the user leaving it would.
    void Type(const std::string& field, const std::string& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildRecord(QGroupBox* box);
    void BuildPages();
    void BuildDrawPage(const char* caption, const std::vector<TWeekdayRow>& rows);
    void BuildHistory();
    void BuildBalance();
    void BuildAmounts();
    VxDataAwareEdit* AddField(QWidget* parent, const char* name, const char* field, VxDataAwareEdit* edit, int length);
    bool Locate(int id);
    void Prepare();
    void FillHistory();
    void FillLookups();
    void OpenFor(int id);
    void CloseController();
    void WriteCombo(QComboBox* box, const char* field);
    void ShowCombo(QComboBox* box, const char* field);
    std::vector<std::string> FieldValues();
    void RememberAddress();
    void TakeTypedTexts();

    TPdmEditCarrier& data_;
    const TCarrierKind& kind_;
    TCarrierSettings settings_;
    TVxDataEvents events_;
    std::unique_ptr<TVxFBDataSource> source_;
    bool adding_ = false;
    bool abandoned_ = false;
    bool ready_ = false, initializing_ = false, checking_ = false;
    std::vector<std::string> snapshot_;
    std::vector<std::string> lastAddress_;
    std::map<std::string, VxDataAwareEdit*> edits_;
    std::map<std::string, QWidget*> controls_;
    QGroupBox* gbAddress_ = nullptr;
    QComboBox *cbNameType_ = nullptr, *lkZone_ = nullptr, *lkCategory_ = nullptr, *lkupContractor_ = nullptr;
    QCheckBox *cbActive_ = nullptr, *cbNIE_ = nullptr;
    QTabWidget* pages_ = nullptr;
    QWidget* record_ = nullptr;
    std::vector<QWidget*> lockedPages_;  // disabled for view-only carriers
    TPfrCarrierIssue* issue_ = nullptr;
    TPfrNotes* notes_ = nullptr;
    QTableWidget* history_ = nullptr;
    QTableWidget* historyShopper_ = nullptr;
    std::vector<QLabel*> chargeLabels_;
};

class TPdgEditRack : public TPdgEditCarrier {
public:
    using TPdgEditCarrier::TPdgEditCarrier;
    int AddRack() { return AddCarrier(); }
    bool EditRack(int id) { return EditCarrier(id); }
    int RemoveRack(int id) { return RemoveCarrier(id); }
};

class TPdgEditAgent : public TPdgEditCarrier {
public:
    using TPdgEditCarrier::TPdgEditCarrier;
    int AddDealer() { return AddCarrier(); }
    bool EditDealer(int id) { return EditCarrier(id); }
    int RemoveDealer(int id) { return RemoveCarrier(id); }
};

class TPdgEditDR : public TPdgEditCarrier {
public:
    using TPdgEditCarrier::TPdgEditCarrier;
    int AddRoute() { return AddCarrier(); }
    bool EditRoute(int id) { return EditCarrier(id); }
    int RemoveRoute(int id) { return RemoveCarrier(id); }
};

class TPdgEditContractor : public TPdgEditCarrier {
public:
    using TPdgEditCarrier::TPdgEditCarrier;
    int AddContractor() { return AddCarrier(); }
    bool EditContractor(int id) { return EditCarrier(id); }
    int RemoveContractor(int id) { return RemoveCarrier(id); }
};

// The dialog of a carrier kind.
std::unique_ptr<TPdgEditCarrier> MakeCarrierDialog(TPdmEditCarrier& data, const TCarrierSettings& settings,
                                                   QWidget* parent);
