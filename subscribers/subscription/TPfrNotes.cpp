// The notes memo (see TPfrNotes.h).
#include "subscribers/subscription/TPfrNotes.h"

#include "foundation/data/TVxDataSource.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// Shows the NOTE field of the row it is given and writes each edit straight back, announcing the
// change. The frame keeps only a pointer, so the row must stay alive until another is set or the
// source is cleared.
TPfrNotes::TPfrNotes(QWidget* parent) : QFrame(parent)
{
    setObjectName("frNotes");
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName("memNote");
    memo_->setEnabled(false);
    (new QVBoxLayout(this))->addWidget(memo_);
    QObject::connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText also fires textChanged; showing_ keeps merely displaying a note from being
        // written back as an edit.
        if (!dataSet_ || showing_) return;
        SetDataSetField(*dataSet_, "NOTE", TVxFBValue::FromString(vxui::FromQt(memo_->toPlainText())));
        VxDataSetChanged(*dataSet_);
    });
}

void TPfrNotes::SetDataSource(TVxFBDataSet* dataSet)
{
    dataSet_ = dataSet;
    showing_ = true;
    memo_->setPlainText(dataSet_ ? vxui::ToQt(dataSet_->FieldByName("NOTE").AsString()) : QString());
    showing_ = false;
    memo_->setEnabled(dataSet_ != nullptr);
}

void TPfrNotes::ClearDataSource() { SetDataSource(nullptr); }
