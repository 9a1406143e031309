// TPdgMailEntry ("Additional Mail Entry"): the additional mail entry points
// of one mail class (its own and the PS Form 8125-only points), and
// TPdgMailEntryDetail ("Additional Mail Entry Details"): one point's
// verification and entry facilities, its forms and its postal sort values
// or the list's defaults.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"

#include <functional>
#include <map>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class TPdmMailEntry;

// The list's current defaults, handed from the Configure List dialog.
struct TMailEntryDefaults {
    int MailClass = 0;  // 0 Periodicals, 1 Marketing Mail
    bool AutoPapersPerSack = true;
    int MaxPapersPerSack = 24;
    bool AutoPapersPerBundle = true;
    int MaxPapersPerBundle = 6;
    int MaxPapersPerTub = 0;  // 0 for Marketing Mail
    std::string POECity, POEZip, POEPlus4, LocaleCode;
    std::string PermitNumber;  // empty for Periodicals
};

class TPdgMailEntryDetail : public TPVxDialog {
public:
    TPdgMailEntryDetail(TPdmMailEntry& data, QWidget* parent = nullptr);

    TMailEntryDefaults Defaults;
    // The dialog itself; shown modally unless a test answers it.
    std::function<bool(TPdgMailEntryDetail&)> ShowDialog = [](TPdgMailEntryDetail& d) {
        return d.exec() == QDialog::Accepted;
    };

    int AddMailEntry();    // the new key on OK, else -1
    bool EditMailEntry();  // true on OK
    bool RemoveMailEntry();

    void FormShow();
    void FormActivate() override;
    void UpdateMailingForm();
    void UpdatePermit();
    void UpdatePOE();
    void UpdateEntry();
    void UpdateDefaultValues();
    void LookupLocale(bool entry);
    bool actOKExecute();
    void actCancelExecute();

    QCheckBox* Check(const std::string& field) const { return checks_.at(field); }
    QLineEdit* Edit(const std::string& field) const { return edits_.at(field); }
    QComboBox* EntryTypeList() const { return lcbEntryType_; }
    QTabWidget* Pages() const { return pages_; }
    QGroupBox* Group(const std::string& name) const { return groups_.at(name); }
    QLabel* DefaultLabel(const std::string& name) const { return defaults_.at(name); }

    static constexpr const char* NoFormMessage = "You must choose to create at least one of the two USPS forms.";
    static constexpr const char* VerifyWhereEnteredMessage =
        "You may not verify where entered when you create an 8125 PVDS form.";
    static constexpr const char* DefaultValuesMessage =
        "You must use default sort values when you don't create a separate postage statement.";
    static constexpr const char* EntryZipMessage =
        "Please enter the 5-digit ZIP Code of the entry facility: an 8125 PVDS form needs it.";

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* AddEdit(QWidget* page, class QFormLayout* form, const char* field, const char* caption, int length);
    QCheckBox* AddCheck(QWidget* page, class QFormLayout* form, const char* field, const char* caption);
    QLabel* AddDefault(QWidget* page, class QFormLayout* form, const char* name, const char* caption);
    void Store(const std::string& field, const std::string& text);
    void StoreFlag(const std::string& field, bool on);
    void FillControls();
    int Form();
    bool Flag(const char* field);
    // The first message of a field whose value breaks its rule; empty when all hold.
    std::string FieldProblem();

    TPdmMailEntry& data_;
    QTabWidget* pages_ = nullptr;
    QGroupBox* gbPoint_ = nullptr;
    QComboBox* lcbEntryType_ = nullptr;
    QLabel* lblPermit_ = nullptr;
    std::map<std::string, QLineEdit*> edits_;
    std::map<std::string, QCheckBox*> checks_;
    std::map<std::string, QGroupBox*> groups_;
    std::map<std::string, QLabel*> defaults_;
    bool filling_ = false;
};

class TPdgMailEntry : public TPdgListEditor {
public:
    TPdgMailEntry(TPdmMailEntry& data, QWidget* parent = nullptr);

    TMailEntryDefaults Defaults;
    // Prepares the detail dialog before it is shown (tests answer it here).
    std::function<void(TPdgMailEntryDetail&)> PrepareDetail;

    void FormShow();
    void actAddExecute() override;
    void actEditExecute() override;
    void actRemoveExecute() override;
    void actCancelExecute() override;
    void EnableMailEntry();

protected:
    void showEvent(QShowEvent* event) override;

private:
    TPdmMailEntry& data_;
};
