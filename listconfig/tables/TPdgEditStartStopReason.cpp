/*
 * Edits the text of one start or stop reason on the current row of the dataset that ReasonType
 * selects. The caller sets ReasonType, and puts the dataset on a row or into insert state, before
 * the dialog is shown. Activation copies the row into the matching field, OK writes it back and
 * posts it, and any other way through done cancels a pending edit. Posting is as far as this
 * dialog goes; it commits nothing itself.
 */
#include "listconfig/tables/TPdgEditStartStopReason.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPdgEditStartStopReason::TPdgEditStartStopReason(TVxFBDataSet& startReasons, TVxFBDataSet& stopReasons,
                                                 QWidget* parent)
    : TPVxDialog(parent), startReasons_(startReasons), stopReasons_(stopReasons)
{
    setObjectName("PdgEditStartStopReason");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    group_ = new QGroupBox(this);
    auto* inner = new QVBoxLayout(group_);
    dbeStartReason_ = new QLineEdit(group_);
    dbeStartReason_->setObjectName("dbeStartReason");
    dbeStopReason_ = new QLineEdit(group_);
    dbeStopReason_->setObjectName("dbeStopReason");
    for (auto* edit : {dbeStartReason_, dbeStopReason_}) {
        edit->setMaxLength(15);
        inner->addWidget(edit);
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { dbeStopReasonChange(); });
    }
    layout->addWidget(group_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("actOK");
    ok_->setDefault(true);
    auto* cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("actCancel");
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(360, 140);
}

// Any ReasonType other than 2 means the start reasons; Reason() and Field() make the same choice,
// so dataset, field and column stay in step.
TVxFBDataSet& TPdgEditStartStopReason::Rows() const { return ReasonType == 2 ? stopReasons_ : startReasons_; }

QLineEdit* TPdgEditStartStopReason::Reason() const { return ReasonType == 2 ? dbeStopReason_ : dbeStartReason_; }

void TPdgEditStartStopReason::FormActivate()
{
    TPVxDialog::FormActivate();
    // A second activation during the same showing must not replace typed text with the stored one.
    // done clears the flag, so the next showing loads its row.
    if (shown_) return;
    shown_ = true;
    const bool stop = ReasonType == 2;
    auto& rows = Rows();
    const std::string kind = stop ? "Stop" : "Start";
    group_->setTitle(vxui::ToQt(kind + " Reason #" + rows.FieldByName(stop ? "STOP_REASON_ID" : "START_REASON_ID").AsString()));
    setWindowTitle(vxui::ToQt((rows.State() == TVxDataSetState::dsInsert ? "Add " : "Edit ") + kind + " Reason"));
    dbeStopReason_->setVisible(stop);
    dbeStartReason_->setVisible(!stop);
    Reason()->setText(vxui::ToQt(rows.FieldByName(Field()).AsString()));
    // Called directly because setText raises no textChanged when the text stays the same: a new,
    // empty reason would otherwise leave OK enabled.
    dbeStopReasonChange();
    Reason()->setFocus();
}

// Serves both fields but judges only the one in use. A reason of nothing but blanks counts as
// empty.
void TPdgEditStartStopReason::dbeStopReasonChange()
{
    ok_->setEnabled(!Trim(vxui::FromQt(Reason()->text())).empty());
}

void TPdgEditStartStopReason::actOKExecute()
{
    auto& rows = Rows();
    // A row being added is already in insert state and is filled as it is; only a browsed row has
    // to be put into edit state first.
    if (rows.State() == TVxDataSetState::dsBrowse) {
        rows.Edit();
        VxDataSetChanged(rows);
    }
    rows.FieldByName(Field()).SetAsString(vxui::FromQt(Reason()->text()));
    rows.Post();
    accept();
}

void TPdgEditStartStopReason::actCancelExecute() { reject(); }

void TPdgEditStartStopReason::done(int result)
{
    // Leaving without OK drops a pending edit of the reason.
    if (result != Accepted && RowBeingEdited(Rows())) Rows().Cancel();
    shown_ = false;
    TPVxDialog::done(result);
}
