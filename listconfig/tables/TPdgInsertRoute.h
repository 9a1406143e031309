// TPdgInsertRoute ("Add Insert" / "Edit Insert"): one insert's name, weight
// and activity, where it goes (coverage rows) and the sublists it goes to;
// with the operations of the Inserts tab (add, edit, remove, toggles,
// deactivations). TPdgEditInsertRoute edits one coverage row and
// TPdgEditSublist one sublist application.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "foundation/forms/VxDialog.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

// The header uses these types through pointers and references at most, so declarations are enough;
// a source file that calls into them must include their headers.
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class TPdmInsertRoutes;

// What the insert dialogs read of the list's configuration.
struct TInsertSettings {
    bool newspaper = false;  // List.Newspaper.Type above 0
    bool shopper = false;    // List.Shopper.Enabled
};

class TPdgEditInsertRoute : public TPVxDialog {
public:
    // The data is held by reference, so it must outlive the dialog. The two flags are fixed for
    // the dialog's life: build a new dialog when either answer changes.
    TPdgEditInsertRoute(TPdmInsertRoutes& data, bool firstRow, bool allCoverage, QWidget* parent = nullptr);

    void FormActivate() override;
    void lkTypeClick();
    void lkIDClick();
    void teRouteCodeChange();
    void teCarrierRouteChange();
    bool ReadyToSave(bool report);
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;

    QComboBox* TypeList() const { return lkType_; }
    QComboBox* Lookup() const { return lkID_; }
    QLineEdit* CodeEdit() const { return teRouteCode_; }
    QLineEdit* RouteEdit() const { return teCarrierRoute_; }
    char ChosenType() const;
    void ChooseType(char type);

    // Public and constexpr, so a caller can compare a reported text with this constant instead of
    // repeating the words.
    static constexpr const char* DuplicateMessage = "This is a duplicate Roriravidev Coverage record.";

private:
    void Arrange(char type);
    void Store(const char* field, const std::string& text);

    TPdmInsertRoutes& data_;
    // Being const, both must be set in the constructor's initializer list and cannot follow later
    // changes to the rows.
    const bool firstRow_, allCoverage_;
    // Zero matches no letter, so until a type has been stored here a comparison with a real type
    // letter comes out different.
    char shownType_ = 0;
    bool activated_ = false;
    std::string oldCode_, oldRoute_;
    // Null until assigned, so the accessors above return null before the controls exist.
    QComboBox *lkType_ = nullptr, *lkID_ = nullptr;
    QLineEdit *teRouteCode_ = nullptr, *teCarrierRoute_ = nullptr;
    QLabel *lblCode_ = nullptr, *lblRoute_ = nullptr;
    bool filling_ = false;
};

class TPdgEditSublist : public TPVxDialog {
public:
    // The data passed in must outlive the dialog, which holds a reference and no copy.
    TPdgEditSublist(TPdmInsertRoutes& data, QWidget* parent = nullptr);

    void FormActivate() override;
    bool ReadyToSave(bool report);
    bool actOKExecute();
    void actCancelExecute();
    void FormClose() override;
    QComboBox* Lookup() const { return lookup_; }

    static constexpr const char* DuplicateMessage = "This is a duplicate sublist selection.";

private:
    TPdmInsertRoutes& data_;
    QComboBox* lookup_ = nullptr;
    bool activated_ = false;
};

class TPdgInsertRoute : public TPVxDialog {
public:
    TPdgInsertRoute(TPdmInsertRoutes& data, QWidget* parent = nullptr);

    // Both switches default to false, so the owner has to fill this in before using the dialog for
    // a list with a newspaper or a shopper.
    TInsertSettings Settings;
    // The dialogs it shows; modal unless a test answers them.
    std::function<bool(TPdgInsertRoute&)> ShowDialog = [](TPdgInsertRoute& d) { return d.exec() == QDialog::Accepted; };
    // Gets a dialog that is already built and returns true only for Accepted; a rejected dialog
    // gives false. A replacement must be callable, since invoking an empty std::function throws.
    std::function<bool(TPdgEditInsertRoute&)> ShowCoverage = [](TPdgEditInsertRoute& d) {
        return d.exec() == QDialog::Accepted;
    };
    std::function<bool(TPdgEditSublist&)> ShowSublist = [](TPdgEditSublist& d) { return d.exec() == QDialog::Accepted; };

    int AddInsert();
    bool EditInsert(int insert);
    int RemoveInsert(int insert);
    void ToggleNewspaperActive(int insert);
    void ToggleShopperActive(int insert);
    // Returns the progress lines written.
    std::vector<std::string> DeactivateAllNewspaperInserts();
    std::vector<std::string> DeactivateAllShopperInserts();

    void FormShow();
    void EnableDisableControls();
    void UpdateAllCoverageFlag();
    void UpdateSublistCaption();
    bool CheckInsert(bool report);
    void actAddCoverageExecute();
    void actEditCoverageExecute();
    void actRemoveCoverageExecute();
    void actAddSublistExecute();
    void actEditSublistExecute();
    void actRemoveSublistExecute();
    bool actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    void NameChange();
    void WeightChange();

    // Returned by reference, so a caller acts on the dialog's own events object, which is
    // destroyed with the dialog.
    TVxDataEvents& Events() { return events_; }
    QLineEdit* NameEdit() const { return edName_; }
    QLineEdit* WeightEdit() const { return edWeight_; }
    QTableWidget* CoverageGrid() const { return grdCoverage_; }
    QTabWidget* Pages() const { return pages_; }
    // In a const method the map's operator[] is not available, so a lookup has to use find or at
    // and cannot add an entry by accident.
    QPushButton* Button(const std::string& name) const;
    bool AllCoverage() const { return allCoverage_; }

    static constexpr const char* AllCoverageMessage =
        "You are not allowed to add another coverage area, because you have your coverage set to All. To reduce the "
        "coverage area, first edit the All coverage area to a specific coverage area, then add more coverage areas as "
        "needed.";

protected:
    void showEvent(QShowEvent* event) override;
    // QDialog's accept and reject both end in done, so this override is reached either way, with
    // Accepted or Rejected as the result.
    void done(int result) override;

private:
    int InsertKey();
    bool LocateInsert(int insert);
    void FillGrids();
    bool SmartSample();
    bool WeightValid();
    void ToggleFlag(int insert, const char* flag);
    std::vector<std::string> DeactivateAll(const char* flag, const char* question, const char* task, bool blank);
    void PostInsertRow();
    void CloseController();

    TPdmInsertRoutes& data_;
    TVxDataEvents events_;
    bool adding_ = false;
    bool allCoverage_ = false;
    bool filling_ = false;
    QTabWidget* pages_ = nullptr;
    QLineEdit *edName_ = nullptr, *edWeight_ = nullptr;
    QLabel* lblWeightError_ = nullptr;
    QCheckBox *cbNewspaper_ = nullptr, *cbShopper_ = nullptr;
    QTableWidget *grdCoverage_ = nullptr, *grdSublists_ = nullptr;
    // Holds plain pointers: emptying the map deletes no button.
    std::map<std::string, QPushButton*> buttons_;
};
