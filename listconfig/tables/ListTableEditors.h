// The hand-off from the Configure List dialog to the list table editors:
// its buttons open them, and the grids of its pages show the tables they
// edit. Made once by the dialog, as a child of it.
#pragma once

#include <QObject>

#include <memory>
#include <vector>

class QTableWidget;
class TPdgListSetup;
class TPdmBDR;
class TPdmMailEntry;
class TPdmRates;
class TPdmRouteTable;
class TPdmExceptionTables;
class TPdmSD;
class TPdmStartStop;
class TPdmSublist;

class TListTableEditors : public QObject {
public:
    explicit TListTableEditors(TPdgListSetup& setup);
    ~TListTableEditors() override;

    // The buttons this build has an editor for; the dialog enables them.
    static const std::vector<const char*>& WiredButtons();

    void btnPalletsPMClick();
    // The sack control tables of the Periodicals and Marketing Mail pages.
    void btnPETClick();
    void btnSMETClick();
    void ShowReasons(int reasonType);
    void btnAddSLClick();
    void btnEditSLClick();
    void btnRemoveSLClick();
    // A click in the sublist grid's flag columns switches that flag.
    void SublistGridClick(int row, int column);
    void FillSublistGrid();
    // The Districts page.
    void FillDistrictGrid();
    void btnAddSDClick();
    void btnEditSDClick();
    void btnRemoveSDClick();
    // The Bundles page: bundle delivery route sets.
    void FillSetGrid();
    void btnAddSetClick();
    void btnEditSetClick();
    void btnRemoveSetClick();

    // Additional mail entry points: 0 Periodicals, 1 Marketing Mail.
    void ShowMailEntry(int mailClass);
    // Regular (1), Autopay (2) or promotional (0) rates.
    void ShowRates(int rateType);
    // The shopper bundle routes (the saturation table).
    void btnRoutesSMClick();

private:
    TPdmBDR* RouteSets();
    TPdmSublist* Sublists();
    TPdmExceptionTables* ExceptionTables();
    void ShowExceptionTables(const char* title, std::initializer_list<int> types);
    int CurrentSublist() const;
    TPdmSD* Districts();
    void Connect(const char* button, void (TListTableEditors::*handler)());

    TPdgListSetup& setup_;
    QTableWidget* mdbSublist_ = nullptr;
    QTableWidget* mdbSD_ = nullptr;
    QTableWidget* mdbBDR_ = nullptr;
    std::unique_ptr<TPdmSublist> sublists_;
    std::unique_ptr<TPdmExceptionTables> exceptionTables_;
    std::unique_ptr<TPdmStartStop> reasons_;
    std::unique_ptr<TPdmSD> districts_;
    std::unique_ptr<TPdmBDR> routeSets_;
    std::unique_ptr<TPdmMailEntry> mailEntry_;
    std::unique_ptr<TPdmRates> rates_;
    std::unique_ptr<TPdmRouteTable> routeTable_;
};
