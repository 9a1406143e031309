// The "Memos" tab (see TPfrMemos.h).
#include "subscribers/memos/TPfrMemos.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxDateTime.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "subscribers/address/VxDialogButtons.h"
#include "subscribers/memos/TPdgEditMemo.h"
#include "subscribers/memos/TPdmMemos.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const char* const kColumns[] = {"Date", "Type", "What", "Route", "Reason", "Alt."};

}  // namespace

TPfrMemos::TPfrMemos(QWidget* parent)
    : QFrame(parent), memos_(std::make_unique<TPdmMemos>()), memo_(std::make_unique<TPdmEditMemo>())
{
    setObjectName("frMemos1");
    // No parent: its OK and Cancel must not be found among the screen's own.
    dialog_ = std::make_unique<TPdgEditMemo>(*memos_, *memo_);
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, 6, this);
    grid_->setObjectName("MDBGrid1");
    for (int c = 0; c < 6; ++c) grid_->setHorizontalHeaderItem(c, new QTableWidgetItem(kColumns[c]));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grid_, 1);
    QObject::connect(grid_, &QTableWidget::cellClicked, this, [this](int row, int) { MDBGrid1CellClick(row); });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this](int, int) { MDBGrid1DblClick(); });
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                     [this](int) { MDBGrid1TitleBtnClick(); });
    QObject::connect(grid_, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int old) {
        if (filling_) return;
        MDBGrid1CellClick(row);
        cellClicked_ = false;
        if (column != old) MDBGrid1ColEnter();
    });
    auto* buttons = new QHBoxLayout;
    actAdd_ = AddActionButton(this, buttons, "actAdd", "&Add...", [this] { actAddExecute(); });
    actEdit_ = AddActionButton(this, buttons, "actEdit", "&Edit...", [this] { actEditExecute(); });
    actRemove_ = AddActionButton(this, buttons, "actRemove", "&Remove...", [this] { actRemoveExecute(); });
    for (QAction* act : {actAdd_, actEdit_, actRemove_}) act->setEnabled(false);
    buttons->addStretch();
    layout->addLayout(buttons);
    events.OnChange = [this](TVxDataEvents&) { EnableDisableControls(); };
}

TPfrMemos::~TPfrMemos()
{
    Unload();
}

void TPfrMemos::Load(TVxFBDataSet& record)
{
    actAdd_->setEnabled(true);
    dialog_->SetSubscriber(&record);
    dialog_->SetOwner(window());
    TVxFBDataSet& memos = memos_->fdsMemos();
    memos.Close();
    memos.ParamByName("ADDRESS_ID").SetValue(record.FieldByName("ADDRESS_ID").Value());
    events.SetTransaction(&memos_->ibtMemos());
    events.Open();
    QApplication::processEvents();
    FillGrid();
    EnableDisableControls();
}

void TPfrMemos::Unload()
{
    actAdd_->setEnabled(false);
    if (events.IsOpen()) {
        events.Cancel();
        events.CloseQuery();
    }
    memos_->fdsMemos().Close();
    ids_.clear();
    grid_->setRowCount(0);
    dialog_->SetSubscriber(nullptr);
}

bool TPfrMemos::IsLoaded() const
{
    return events.IsOpen();
}

// ---------------------------------------------------------------- grid

void TPfrMemos::FillGrid()
{
    filling_ = true;
    TVxFBDataSet& memos = memos_->fdsMemos();
    const TVxFBValue current = memos.Active() && !memos.IsEmpty() ? memos.FieldByName("MEMO_ID").Value() : TVxFBValue();
    ids_.clear();
    grid_->setRowCount(0);
    int currentRow = -1;
    if (memos.Active()) {
        for (memos.First(); !memos.Eof(); memos.Next()) {
            const int row = grid_->rowCount();
            grid_->insertRow(row);
            const TMemoText text = memos_->CurrentText();
            const TVxFBField date = memos.FieldByName("MEMO_DATE");
            const std::string cells[] = {date.IsNull() ? "" : FormatDateTimeUS("mm/dd/yyyy", date.AsDateTime()),
                                         text.TypeName, text.What, memos.FieldByName("DELIVERY_ROUTE").AsString(),
                                         text.Reason, ""};
            for (int c = 0; c < 6; ++c) grid_->setItem(row, c, new QTableWidgetItem(vxui::ToQt(cells[c])));
            grid_->item(row, 5)->setCheckState(memos.FieldByName("USE_ALT_ADDRESS").AsString() == "T" ? Qt::Checked
                                                                                                    : Qt::Unchecked);
            ids_.push_back(memos.FieldByName("MEMO_ID").Value());
            if (ids_.back() == current) currentRow = row;
        }
        if (!ids_.empty()) memos.Locate("MEMO_ID", ids_[currentRow < 0 ? 0 : currentRow]);
    }
    if (!ids_.empty()) grid_->setCurrentCell(currentRow < 0 ? 0 : currentRow, 0);
    filling_ = false;
}

void TPfrMemos::Reopen(bool first, const TVxFBValue* memoId)
{
    TVxFBDataSet& memos = memos_->fdsMemos();
    memos.Close();
    memos.Open();
    if (!first && memoId) memos.Locate("MEMO_ID", *memoId);
    else memos.First();
    VxDataSetChanged(memos);
    FillGrid();
}

void TPfrMemos::MDBGrid1CellClick(int row)
{
    cellClicked_ = true;
    if (row >= 0 && row < static_cast<int>(ids_.size())) memos_->fdsMemos().Locate("MEMO_ID", ids_[row]);
    EnableDisableControls();
}

void TPfrMemos::MDBGrid1DblClick()
{
    if (cellClicked_) actEditExecute();
}

void TPfrMemos::MDBGrid1MouseDown() { cellClicked_ = false; }

void TPfrMemos::MDBGrid1TitleBtnClick() { cellClicked_ = false; }

void TPfrMemos::MDBGrid1ColEnter() { EnableDisableControls(); }

// ---------------------------------------------------------------- actions

void TPfrMemos::EnableDisableControls()
{
    TVxFBDataSet& memos = memos_->fdsMemos();
    if (!memos.Active()) return;
    const bool rows = !memos.IsEmpty();
    actEdit_->setEnabled(rows);
    actRemove_->setEnabled(rows);
    if (!rows) return;
    const bool locked = memos.FieldByName("MEMO_TYPE").AsInteger() != 3 &&
                        memos.FieldByName("MEMO_DATE").AsDateTime() <= TPdgEditMemo::LastCloseDate();
    actEdit_->setText(locked ? "&View..." : "&Edit...");
    actRemove_->setEnabled(!locked);
}

bool TPfrMemos::Refused(const char* text)
{
    if (!SubscriberModified || !SubscriberModified()) return false;
    vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbCancel, this);
    return true;
}

void TPfrMemos::actAddExecute()
{
    if (Refused("You are not allowed to post memos when you have unsaved subscriber changes.")) return;
    dialog_->AddMemo();
    Reopen(true, nullptr);
    EnableDisableControls();
}

void TPfrMemos::actEditExecute()
{
    if (!actEdit_->isEnabled()) return;
    if (Refused("You are not allowed to edit memos\r\nwhen you have unsaved subscriber changes.")) return;
    const TVxFBValue id = memos_->fdsMemos().FieldByName("MEMO_ID").Value();
    dialog_->EditMemo();
    Reopen(false, &id);
    EnableDisableControls();
}

void TPfrMemos::actRemoveExecute()
{
    if (!actRemove_->isEnabled()) return;
    if (Refused("You are not allowed to remove memos\r\nwhen you have unsaved subscriber changes.")) return;
    dialog_->DeleteMemo();
    Reopen(true, nullptr);
    EnableDisableControls();
}
