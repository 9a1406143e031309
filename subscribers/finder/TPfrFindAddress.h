// TPfrFindAddress: the subscriber finder frame of the main window's
// Subscribers tab (and of the picker TPdgAddressFinder): a query edit, the
// saved filters ("Show:"), the result grid, and the buttons that search,
// reset, add and edit. Its data module runs the searches; the grid's column
// layout lives in the user hive under View\<layout>\Default and \Custom.
#pragma once

#include "foundation/system/VxThreadUtil.h"

#include <QFrame>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;
class TFinderModel;
class TPdmFindAddress;
class TvxLogger;

class TPfrFindAddress : public QFrame {
public:
    explicit TPfrFindAddress(QWidget* parent = nullptr);
    ~TPfrFindAddress() override;

    // ---- set by the owner ----
    TPdmFindAddress* DataModule() const { return dataModule_; }
    void SetDataModule(TPdmFindAddress* module) { dataModule_ = module; }
    void SetPickerMode(bool on) { pickerMode_ = on; }
    bool PickerMode() const { return pickerMode_; }
    void SetLogger(TvxLogger* logger) { logger_ = logger; }
    // Whether a list is open (searches do nothing without one).
    std::function<bool()> ListIsOpen;
    // The subscriber screen: edit (modal result) and add (new number).
    std::function<int(int addressId)> EditSubscriber;
    std::function<int()> AddSubscriber;
    // The change-log dialog for one subscriber; unset: not in this build.
    std::function<void(int addressId)> ShowChangeLog;
    // The status bar's refresh after a search (main window only).
    std::function<void()> RefreshStatusBar;

    // ---- operations ----
    // Bind, then the first search.
    void Initialize(const std::string& layoutName);
    // Binds the frame to its search module and layout without searching.
    void Bind(const std::string& layoutName);
    bool IsBound() const;
    void Unbind();
    void DisableActions();
    void UpdateActions();
    void FocusQuery();
    void Search();
    // Search, then go to the row of the typed number; selects the query
    // text unless the key-pause timer started it.
    void SearchAndSelect(bool selectText = true);
    int GetResultCount();
    std::vector<std::string> GetVisibleFields() const;
    void setBanded(bool on);
    bool Banded() const { return banded_; }
    void LoadCustomLayout();
    void LoadDefaultLayout();
    void SaveCustomLayout();
    void SaveDefaultLayout();
    void UpdateWebColumn();

    // The focused row's subscriber; raises "No address selected" when no
    // result is open, 0 for an empty result.
    int FocusedAddressId() const;
    // Focuses the row of that subscriber; false when it is not in the result.
    bool GoToAddress(int addressId);
    int FocusedRow() const;
    void SetFocusedRow(int row);
    int CurrentFilterId() const { return filterId_; }

    // ---- handlers ----
    void actFilterExecute();
    void actResetExecute();
    void actAddExecute();
    void actEditExecute();
    void actChangeLogExecute();
    void teQueryChange();
    void tmrKeyPauseTimer();
    void DBLookupComboBox1Click();
    void dgDblClick();

    // The key-pause interval for a query text of that length.
    static int KeyPauseInterval(std::size_t length);

    // "UDF1" to "UDF8" captioned with the names of their definitions.
    void NameUserDefinedColumns();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void FillFilterCombo();
    void ShowFilterInCombo(int filterId);
    void ChooseFilter(int filterId);
    void MoveFocusedRow(int delta);
    std::string LayoutPath(const char* kind) const;
    void ReportLayoutError(int operation, const std::string& prefix, const std::string& text);
    bool StoreLayout(const char* kind);
    bool RestoreLayout(const char* kind);
    void ShowColumnMenu(const QPoint& at);

    TPdmFindAddress* dataModule_ = nullptr;
    TvxLogger* logger_ = nullptr;
    std::string layoutName_;
    int filterId_ = 0;
    bool pickerMode_ = false;
    bool busy_ = false;
    bool resetting_ = false;
    bool banded_ = false;
    bool mayStoreDefault_ = true;
    bool layoutErrorShown_[4] = {false, false, false, false};
    bool rowClicked_ = false;
    bool headerClicked_ = false;
    bool bound_ = false;
    std::unique_ptr<TVxThreadInteger> resultCount_;

    QLineEdit* teQuery_ = nullptr;
    QComboBox* combo_ = nullptr;
    QGroupBox* gbEmptyResultSet_ = nullptr;
    QTableView* grid_ = nullptr;
    QTimer* tmrKeyPause_ = nullptr;
    QPushButton* btnAdd_ = nullptr;
    QPushButton* btnEdit_ = nullptr;
    QAction* actFilter_ = nullptr;
    QAction* actReset_ = nullptr;
    QAction* actAdd_ = nullptr;
    QAction* actEdit_ = nullptr;
    QAction* actChangeLog_ = nullptr;
    TFinderModel* model_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
};
