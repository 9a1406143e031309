/*
 * Shows a list's renewal messages in a grid and edits the text of one message at a time. The grid
 * dialog copies the rows into memory, sorts them and hands the selected MSG_ID to an edit dialog
 * that has its own transaction. On its first activation that dialog splits the stored text into
 * lines for its edit fields; the first change puts the dataset into edit state, and Apply or OK
 * joins the lines again and applies them through events_. loading_ and opened_ keep the filling of
 * the fields from counting as a user's change. Afterwards the grid is read again.
 */
#include "listconfig/tables/TPdgEditMessage.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

// Accepts a bare line feed as well as a carriage return with line feed. "A\r\n\r\nB" gives "A", ""
// and "B": a blank line in the middle is kept, while the line end that closes the text adds no
// extra line, because start then equals the size. An empty text gives no lines.
std::vector<std::string> MessageLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// The last line is ended too, so MessageLines gives the same lines back, including blank ones at
// the end. An empty list gives an empty text.
std::string MessageText(const std::vector<std::string>& lines)
{
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// ---------------------------------------------------------------- edit dialog

TPdgEditMessage::TPdgEditMessage(TVxFBDatabase& list, int msgId, int noticeReport, QWidget* parent)
    : TPVxDialog(parent), ibtEditMessage(list, TVxFBTransaction::Mode::ReadWrite), fdsMessage(list, ibtEditMessage),
      noticeReport_(noticeReport)
{
    setObjectName("PdgEditMessage");
    fdsMessage.Name = "fdsMessage";
    fdsMessage.SelectSQL = "select * from TBL_MSG where MSG_ID = :MSG_ID";
    // MSG is the one column written back; the type and sequence are only displayed.
    fdsMessage.UpdateSQL = "update TBL_MSG set MSG = :MSG where MSG_ID = :OLD_MSG_ID";
    fdsMessage.ParamByName("MSG_ID").SetAsInteger(msgId);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* details = new QGroupBox("Message Details", this);
    auto* form = new QFormLayout(details);
    type_ = new QLabel(details);
    sequence_ = new QLabel(details);
    form->addRow("Type:", type_);
    form->addRow("Sequence:", sequence_);
    for (int i = 1; i <= 10; ++i) {
        auto* edit = new QLineEdit(details);
        edit->setObjectName(QString("teLine%1").arg(i));
        // setText raises this signal just as typing does, so teLineChange relies on loading_ to
        // tell the two apart.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { teLineChange(); });
        lines_.push_back(edit);
        form->addRow(edit);
    }
    layout->addWidget(details);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("actOK");
    cancel_ = new QPushButton("&Cancel", this);
    cancel_->setObjectName("actCancel");
    apply_ = new QPushButton("Appl&y", this);
    apply_->setObjectName("actApply");
    for (auto* b : {ok_, cancel_, apply_}) buttons->addWidget(b);
    layout->addLayout(buttons);
    QObject::connect(ok_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel_, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(apply_, &QPushButton::clicked, this, [this] { actApplyExecute(); });
    events_.OnChange = [this](TVxDataEvents&) { eventsChange(); };
    events_.SetTransaction(&ibtEditMessage);
    SetDesignSize(700, 460);
}

// Gives nullptr for a name other than these three, so callers must pass an exact object name.
QPushButton* TPdgEditMessage::Button(const std::string& name) const
{
    if (name == "actOK") return ok_;
    if (name == "actCancel") return cancel_;
    return name == "actApply" ? apply_ : nullptr;
}

// The row is read on the first activation only; coming back to the window later must not overwrite
// what the user has typed.
void TPdgEditMessage::FormActivate()
{
    TPVxDialog::FormActivate();
    if (opened_) return;
    loading_ = true;
    events_.Open();
    opened_ = true;
    // Without a row the fields stay empty and the labels blank, and teLineChange then ignores
    // typing because there is nothing to edit.
    lineList_ = fdsMessage.IsEmpty() ? std::vector<std::string>() : MessageLines(fdsMessage.FieldByName("MSG").AsString());
    if (!fdsMessage.IsEmpty()) {
        const int msgNo = fdsMessage.FieldByName("MSG_NO").AsInteger();
        const int typeId = fdsMessage.FieldByName("MSG_TYPE_ID").AsInteger();
        type_->setText(vxui::ToQt(TPdmList::MessageTitle(msgNo, typeId)));
        sequence_->setText(QString::number(msgNo));
    }
    const int limit = noticeReport_ == kPostCardNotices ? 41 : 79;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // The limit is for typing: a longer stored line is shown whole.
        const std::string line = i < lineList_.size() ? lineList_[i] : std::string();
        // QLineEdit cuts text that exceeds its maximum. A stored line of 85 bytes therefore raises
        // the maximum of its own field to 85, while a line of 20 leaves it at 79, or at 41 for
        // post cards.
        lines_[i]->setMaxLength(std::max(limit, static_cast<int>(line.size())));
        lines_[i]->setText(vxui::ToQt(line));
    }
    loading_ = false;
    eventsChange();
}

// Only the first change finds the dataset browsing and starts the edit; later ones find it in edit
// state and do nothing. The typed text stays in the fields until actApplyExecute collects it.
void TPdgEditMessage::teLineChange()
{
    if (loading_ || !opened_ || fdsMessage.IsEmpty()) return;
    if (fdsMessage.State() == TVxDataSetState::dsBrowse) {
        fdsMessage.Edit();
        VxDataSetChanged(fdsMessage);
    }
}

void TPdgEditMessage::eventsChange()
{
    apply_->setEnabled(events_.Modified() && ok_->isEnabled());
}

// Returns whether events_ applied the changes, which decides if OK may close the dialog. Without a
// pending edit the text is left alone, but Apply is still called.
bool TPdgEditMessage::actApplyExecute()
{
    if (fdsMessage.State() == TVxDataSetState::dsEdit) {
        for (std::size_t i = 0; i < lines_.size(); ++i) {
            const std::string text = vxui::FromQt(lines_[i]->text());
            if (lineList_.size() <= i)
                lineList_.push_back(text);
            else
                lineList_[i] = text;
        }
        fdsMessage.FieldByName("MSG").SetAsString(MessageText(lineList_));
    }
    const bool applied = events_.Apply();
    eventsChange();
    return applied;
}

// When applying fails the dialog stays open with the typed text still in its fields.
void TPdgEditMessage::actOKExecute()
{
    if (!actApplyExecute()) return;
    accept();
}

void TPdgEditMessage::actCancelExecute() { reject(); }

// An EAbort thrown while the question is handled counts as a refusal to close, so it doesn't
// travel on into the Qt event handlers that call this.
bool TPdgEditMessage::FormCloseQuery()
{
    try {
        return events_.CloseQuery();
    } catch (const EAbort&) {
        return false;
    }
}

void TPdgEditMessage::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) event->ignore();
}

// Cancel arrives here through reject(). Accepted skips the question because actOKExecute has
// applied the changes by then; returning early keeps the dialog open.
void TPdgEditMessage::done(int result)
{
    if (result != Accepted && events_.Modified() && !FormCloseQuery()) return;
    TPVxDialog::done(result);
}

// ---------------------------------------------------------------- list dialog

TPdgRenewalMessages::TPdgRenewalMessages(TVxFBDataSet& messages, int noticeReport, QWidget* parent)
    : TPVxDialog(parent), messages_(messages), noticeReport_(noticeReport)
{
    setObjectName("PdgRenewalMessages");
    setWindowTitle("Renewal Messages");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    grid_ = new QTableWidget(this);
    grid_->setObjectName("mdbgMessages");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* edit = new QPushButton("&Edit Message...", this);
    edit->setObjectName("btnEditMessage");
    edit->setDefault(true);
    auto* close = new QPushButton("&Close", this);
    close->setObjectName("actClose");
    buttons->addWidget(edit);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    QObject::connect(edit, &QPushButton::clicked, this, [this] { btnEditMessageClick(); });
    QObject::connect(close, &QPushButton::clicked, this, [this] { actCloseExecute(); });
    // The first click of a double click sets the flag before cellDoubleClicked arrives. A click on
    // a header section clears it again, so a double click opens the editor only when the last such
    // click was on a cell.
    QObject::connect(grid_, &QTableWidget::cellClicked, this, [this] { cellClicked_ = true; });
    QObject::connect(grid_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this] { cellClicked_ = false; });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (cellClicked_) btnEditMessageClick();
    });
    SetDesignSize(720, 400);
}

void TPdgRenewalMessages::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    RefreshGrid();
}

// Ordered by type, then number.
void TPdgRenewalMessages::RefreshGrid()
{
    struct TRow {
        int typeId, msgNo, msgId;
        std::string msg;
    };
    std::vector<TRow> rows;
    // Reopening the dataset reads the rows anew, so a message just edited is not shown from the
    // old result.
    messages_.CloseOpen();
    for (messages_.First(); !messages_.Eof(); messages_.Next())
        rows.push_back({messages_.FieldByName("MSG_TYPE_ID").AsInteger(), messages_.FieldByName("MSG_NO").AsInteger(),
                        messages_.FieldByName("MSG_ID").AsInteger(), messages_.FieldByName("MSG").AsString()});
    // Type 1 number 3 comes before type 2 number 1; the number only decides within the same type.
    std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
        return a.typeId != b.typeId ? a.typeId < b.typeId : a.msgNo < b.msgNo;
    });
    // Taken before the grid is cleared, so that the selection can be put back by position at the
    // end.
    const int current = grid_->currentRow();
    grid_->clear();
    grid_->setColumnCount(4);
    grid_->setHorizontalHeaderLabels({"Type", "#", "Sequence", "Message"});
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TRow& row = rows[static_cast<std::size_t>(r)];
        auto* type = new QTableWidgetItem(vxui::ToQt(TPdmList::MessageTitle(row.msgNo, row.typeId)));
        // The first column carries the MSG_ID that btnEditMessageClick reads back, so it needs an
        // item in each row.
        type->setData(Qt::UserRole, row.msgId);
        grid_->setItem(r, 0, type);
        grid_->setItem(r, 1, new QTableWidgetItem(QString::number(TPdmList::MessageNumber(row.msgId))));
        grid_->setItem(r, 2, new QTableWidgetItem(QString::number(row.msgNo)));
        grid_->setItem(r, 3, new QTableWidgetItem(vxui::ToQt(TPdmList::MessageSampleText(row.msg))));
    }
    // With 5 rows a former row 7 becomes row 4, and -1 for no selection becomes row 0. The check
    // for rows is needed because std::clamp requires its upper bound not to be below the lower
    // one.
    if (!rows.empty()) grid_->setCurrentCell(std::clamp(current, 0, static_cast<int>(rows.size()) - 1), 0);
}

// Does nothing when no row is current, as in an empty grid. The grid is refreshed however the edit
// dialog was closed, since Apply may have saved changes before a Cancel.
void TPdgRenewalMessages::btnEditMessageClick()
{
    if (grid_->currentRow() < 0) return;
    const int msgId = grid_->item(grid_->currentRow(), 0)->data(Qt::UserRole).toInt();
    TPdgEditMessage dialog(messages_.Database(), msgId, noticeReport_, this);
    if (ShowEdit)
        ShowEdit(dialog);
    else
        dialog.exec();
    RefreshGrid();
}
