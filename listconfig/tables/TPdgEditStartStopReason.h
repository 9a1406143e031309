// The edit dialog of one start reason or one stop reason, on the current
// row of the reasons list's dataset of that kind (the start reasons or the
// stop reasons, up to 15 characters each).
#pragma once

#include "foundation/forms/VxDialog.h"

class QGroupBox;
class QLineEdit;
class QPushButton;
class TVxFBDataSet;

class TPdgEditStartStopReason : public TPVxDialog {
public:
    // The reasons list's two datasets (TBL_START_REASON, TBL_STOP_REASON).
    TPdgEditStartStopReason(TVxFBDataSet& startReasons, TVxFBDataSet& stopReasons, QWidget* parent = nullptr);

    int ReasonType = 1;  // 1 start, 2 stop

    void FormActivate() override;
    void dbeStopReasonChange();
    void actOKExecute();
    void actCancelExecute();

    QLineEdit* Reason() const;
    QPushButton* OK() const { return ok_; }

protected:
    void done(int result) override;

private:
    TVxFBDataSet& Rows() const;
    const char* Field() const { return ReasonType == 2 ? "STOP_REASON" : "START_REASON"; }

    TVxFBDataSet& startReasons_;
    TVxFBDataSet& stopReasons_;
    QGroupBox* group_ = nullptr;
    QLineEdit *dbeStartReason_ = nullptr, *dbeStopReason_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool shown_ = false;
};
