// TPdgRecreateContractorBills: Task | Recreate Contractor Bills. Removes the
// latest contractor bill so that it can be made again.
#pragma once

#include "foundation/forms/VxDialog.h"

class IVxStatusProgress;
class QLabel;
class QPushButton;
class TvxLogger;

class TPdgRecreateContractorBills : public TPVxDialog {
public:
    explicit TPdgRecreateContractorBills(QWidget* parent = nullptr);

    TvxLogger* Logger = nullptr;  // set by the caller; none logs nothing

    void FormShow();
    void actOKExecute();
    void UndoLastBill(IVxStatusProgress& progress);
    void actCancelExecute();

    QLabel* Label1 = nullptr;
    QPushButton* btnOK = nullptr;

    static constexpr const char* kNoBill = "There is no contractor bill to recreate.";

protected:
    void showEvent(QShowEvent* event) override;
};
