// TPdgSmartSamplingDialog: the "Zovuz Edudozer™" dialog over the list's smart
// sampling table. Two tabs: labeled sampling of the CDS ZIP codes and
// simplified address sampling of the user's own ZIP codes; a tree of the ZIP
// rows and their routes with the sums below it, the sampling options and
// the mode of each tab. Every change stays pending in the sampling
// transaction until Apply, OK or the Yes of the closing question commits it;
// No and Cancel roll it back.
#pragma once

#include "foundation/forms/VxDialog.h"
#include "listconfig/sampling/TPdgSmartSampling.h"
#include "listconfig/sampling/TPdmSmartSampling.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
class QTabBar;
class QTreeView;
class TVxFBDatabase;
class TVxPostalTables;

// The tree's sums (route rows only) and the overall penetration.
struct TSamplingSums {
    long long subscribers = 0, samples = 0, total = 0, base = 0;
};
// On the labeled tab a CDS route chosen for simplified addressing shows "†".
bool IsSimplifiedOnLabeledTab(const TSamplingRow& row);
TSamplingSums SamplingSums(const std::vector<TSamplingRow>& rows, int tab);

class TPdgSmartSamplingDialog : public TPVxDialog {
public:
    // The hidden "Label" column is left out: the rows keep LABELED.
    enum TColumn { colTargetArea, colEnable, colSubscribers, colSamples, colTotal, colPenetration, colLastSampled };

    TPdgSmartSamplingDialog(TVxFBDatabase& db, const TVxPostalTables& tables, QWidget* parent = nullptr);
    ~TPdgSmartSamplingDialog() override;

    // Handed over by the main window before showing.
    std::vector<std::string> CDSEntries;
    std::function<void(const std::string&)> LogWarning;
    std::function<void(const std::string&)> OpenOnDesktop;
    std::string ListFileName;

    void FormShow();
    void TabControl1Change(int tab);
    void EnableControls();
    void UpdateOptionControls();
    // The "Enable" check box of a row, posted at once.
    void SamplingChanged(int id, bool checked);
    void actAddExecute();
    // Where Add ZIP finds a ZIP already in the table: "on the " + the tab's
    // caption as the tab shows it + " tab"; "" for a ZIP not in it.
    std::string ZipInUseTab(const std::string& zip);
    void actRemoveExecute();
    void actClearAllExecute();
    void actEditExecute();
    void actUseSmartSamplingExecute();
    void actIncludeResidentialCountsOnlyExecute();
    void actIncludeSpecialInsertOnLabeledRoutesExecute();
    void actReceiveAddressCorrectionsExecute();
    void actApplyExecute();
    void actOKExecute();
    void actCancelExecute();
    // The closing question; false keeps the dialog open.
    bool AskSaveChanges();

    // The sampling rows as the tree shows them, and its selection.
    const std::vector<TSamplingRow>& ShownRows() const { return rows_; }
    TSamplingSums Sums() const { return sums_; }
    bool SelectRow(int id);
    int SelectedId() const;
    QStandardItem* Cell(int id, int column) const;
    TPdgSmartSampling& Routines() { return routines_; }
    TPdmSmartSampling& Data() { return data_; }

    QTabBar* TabControl1 = nullptr;
    QGroupBox* gbGrid = nullptr;
    QTreeView* cxDBTreeList1 = nullptr;
    QPushButton *btnAdd = nullptr, *btnRemove = nullptr, *btnClearAll = nullptr, *btnEdit = nullptr;
    QGroupBox* gbOptions = nullptr;
    QCheckBox *cbSpecialInsert = nullptr, *cbResidentialOnly = nullptr, *cbAddressCorrections = nullptr;
    QCheckBox* cbUseSmartSampling = nullptr;
    QLabel* pnlInformation = nullptr;
    QLabel *lblTotalSubs = nullptr, *lblSelectedSamples = nullptr, *lblTotal = nullptr, *lblPenetration = nullptr;
    QLabel *lblDagger = nullptr, *lblDaggerNote = nullptr;
    QPushButton *btnOK = nullptr, *btnCancel = nullptr, *btnApply = nullptr;

    // Texts are Windows-1252: "\x99" is the trade mark sign.
    static constexpr const char* kCaption = "Zovuz Edudozer\x99";
    static constexpr const char* kSimplifiedTab = "Simplified Address Sampling";
    static constexpr const char* kSmartDisabled =
        "We disabled Zovuz Edudozer\x99 for you because you chose no Addressed Routes to sample.";
    static constexpr const char* kSimplifiedDisabled =
        "We disabled Simplified Address Sampling for you because you chose no Simplified Address Routes to sample.";
    static constexpr const char* kUnsaved = "You have unsaved changes. Would you like to save them before exiting?";
    static constexpr const char* kDmmPage = "https://pe.usps.com/text/dmm300/602.htm";

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Escape and the window's close button ask as Cancel does.
    void reject() override;
    // Space on the tree ticks or clears the "Enable" box of the current row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReloadTree();
    void ShowSums();
    bool ModeOption() const;
    void SetModeOption(bool value);
    bool HasUnsavedChanges() const;
    void RememberOptions();
    void SaveOptions();
    void WarnSimplifiedAddressing();
    const TSamplingRow* Row(int id) const;
    long long CountRows(const std::string& condition);

    TPdmSmartSampling data_;
    TPdgSmartSampling routines_;
    const TVxPostalTables& tables_;
    QStandardItemModel* model_ = nullptr;
    std::vector<TSamplingRow> rows_;
    TSamplingSums sums_;
    TSamplingOptions remembered_;
    std::set<int> expanded_;
    bool loading_ = false;
    bool closing_ = false;
};
