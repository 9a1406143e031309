// TPdgStartStopReasons ("Configure Start Reasons" / "Configure Stop
// Reasons"): the list's reasons of one type on the common list editor
// shape. Reasons 1 and 2 are the program's own and stay as they are; a
// removed reason's memo records go back to reason 1 with the removal, in
// the type's transaction, so Cancel keeps both.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"

class TPdmStartStop;

class TPdgStartStopReasons : public TPdgListEditor {
public:
    TPdgStartStopReasons(TPdmStartStop& data, int reasonType, QWidget* parent = nullptr);

    int ReasonType() const { return reasonType_; }

    void FormActivate() override;
    void EnableButtons();
    void actAddReason();
    void actEditReason();
    void actRemoveReason();

    static std::string LimitText(int reasonType);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Locked();

    TPdmStartStop& data_;
    int reasonType_;
};
