// The "Actual Draw" page of the rack, dealer and home delivery route
// dialogs: one closed issue of the carrier, chosen in "Close Issue:" (the
// newest first), as the close wrote it, for correction. While the user
// edits, the page keeps the row's money right and moves the issue's audit
// counters by every changed count. TPfrRackIssue, TPfrAgentIssue and
// TPfrDeliveryRouteIssue are its three kinds.
#pragma once

#include "base/Currency.h"
#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/text/VxDateTime.h"

#include <QFrame>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QGridLayout;
class QPushButton;
class TPdmEditCarrier;
class TVxFBDataSet;
class TVxFBDataSource;

// An edit of the page that recalculates when the user leaves it.
class TIssueEdit : public TPVxDBTextEdit {
public:
    using TPVxDBTextEdit::TPVxDBTextEdit;
    std::function<void()> OnExit;

protected:
    void ExitControl() override;
};

class TPfrCarrierIssue : public QFrame {
public:
    TPfrCarrierIssue(TPdmEditCarrier& data, QWidget* parent);
    ~TPfrCarrierIssue() override;

    // The carrier's zone and category, read from its record when asked.
    std::function<int()> Zone, Category;

    void Prepare();
    void LoadSelectedIssue();
    virtual void Recalculate(bool force) = 0;

    QComboBox* CloseIssueLookup() const { return dblkCloseIssue_; }
    TIssueEdit* Edit(const std::string& field) const;
    TDateTime SelectedIssue() const;
    void SelectIssue(TDateTime date);

protected:
    // A count or money edit on `field`; `recalculates` runs Recalculate on leaving it.
    TIssueEdit* AddEdit(const char* label, const char* field, bool money, bool recalculates, bool readOnly = false);
    virtual void Remember() = 0;
    // The edit's number: empty counts as 0 and tells `empty`.
    int CountOf(const char* field, bool& empty) const;
    Currency MoneyOf(const char* field, bool& empty) const;
    // Remembered value of a field of the loaded row (null as 0).
    int RowCount(const char* field) const;
    Currency RowMoney(const char* field) const;
    void EditRow();
    void PostRow();
    // Moves the counter of the chosen issue; a missing one is named in a warning.
    void Adjust(int zone, int category, int delta, const char* missing);

    TPdmEditCarrier& data_;
    TVxFBDataSet& rows_;
    std::unique_ptr<TVxFBDataSource> source_;
    QGridLayout* grid_ = nullptr;
    QComboBox* dblkCloseIssue_ = nullptr;
    std::map<std::string, TIssueEdit*> edits_;
};

class TPfrRackIssue : public TPfrCarrierIssue {
public:
    TPfrRackIssue(TPdmEditCarrier& data, QWidget* parent);
    void Recalculate(bool force) override;

private:
    void Remember() override;
    int draw_ = 0, returns_ = 0;
    Currency payment_, unitCost_;
};

class TPfrAgentIssue : public TPfrCarrierIssue {
public:
    TPfrAgentIssue(TPdmEditCarrier& data, bool shopperEnabled, int decimalPlaces, QWidget* parent);
    void Recalculate(bool force) override;

private:
    void Remember() override;
    void CarryBalanceForward();
    int draw_ = 0, returns_ = 0;
    Currency balance_, payment_, unitCost_, totalCharge_;
};

class TPfrDeliveryRouteIssue : public TPfrCarrierIssue {
public:
    TPfrDeliveryRouteIssue(TPdmEditCarrier& data, QWidget* parent);
    void Recalculate(bool force) override;

private:
    void Remember() override;
    std::map<std::string, int> counts_;
};
