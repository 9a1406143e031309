/*
 * Shows the destinations that always get pallets as rows of text, and edits one row at a time in a
 * small dialog. FormShow reads one configuration value into the grid and puts the entries it can't
 * show in unreadable_; actApplyExecute joins Rows() and unreadable_ again and writes them back.
 * Add and Edit both go through EditRow, which hands a type and ZIP to the edit dialog and takes
 * them back on OK. An empty list is one blank row, so the handlers ask IsEmpty before they treat a
 * row as an entry.
 */
#include "listconfig/tables/TPdgPalletExceptions.h"

#include "foundation/config/TvxConfig.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QComboBox>

#include <algorithm>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The object name is what Button() searches for. Auto-default is turned off because Qt gives it to
// push buttons in a dialog, and Enter would then press one of them.
QPushButton* MakeButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

// A cell has no item until one is set and again after clearContents, so a null item reads as empty
// text. IsEmpty depends on this.
std::string CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? vxui::FromQt(item->text()) : std::string();
}

}  // namespace

// ---------------------------------------------------------------- edit dialog

TPdgEditPalletException::TPdgEditPalletException(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgEditPalletException");
    setWindowTitle("Edit Pallet Exception");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* form = new QFormLayout;
    cbType_ = new QComboBox(this);
    cbType_->setObjectName("cbDestinationType");
    cbType_->setEditable(true);
    for (const std::string& type : PalletDestinationTypes()) cbType_->addItem(vxui::ToQt(type));
    teZip_ = new QLineEdit(this);
    teZip_->setObjectName("teDestinationZip");
    teZip_->setMaxLength(5);
    form->addRow("Destination Type:", cbType_);
    form->addRow("Destination ZIP:", teZip_);
    layout->addLayout(form, 0, 0, 1, 3);
    btnOK_ = MakeButton("btnOK", "&OK", this);
    btnCancel_ = MakeButton("btnCancel", "&Cancel", this);
    layout->addWidget(btnOK_, 1, 1);
    layout->addWidget(btnCancel_, 1, 2);
    QObject::connect(cbType_, &QComboBox::currentTextChanged, this, [this] { TypeChange(); });
    QObject::connect(teZip_, &QLineEdit::textChanged, this, [this] { ZipChange(); });
    QObject::connect(teZip_, &QLineEdit::editingFinished, this, [this] { ZipChange(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { reject(); });
    SetDesignSize(360, 140);
}

void TPdgEditPalletException::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgEditPalletException::FormShow()
{
    // With the combo box's signals blocked, TypeChange does not run while the ZIP field still
    // holds its former text. The closing ZipChange is needed because textChanged stays silent when
    // the ZIP is set to the text it already had.
    const QSignalBlocker block(cbType_);
    cbType_->setCurrentIndex(cbType_->findText(vxui::ToQt(PalletTypeOfText(DestinationType))));
    teZip_->setText(vxui::ToQt(DestinationZip));
    ZipChange();
}

// The box is editable, so this runs while the user types as well as on a pick. Text that is not
// exactly one of the listed types is replaced by the one PalletTypeOfText gives for it. The
// blocker keeps that correction from calling this method again. The ZIP is then checked anew,
// since its rule depends on the type.
void TPdgEditPalletException::TypeChange()
{
    const std::string typed = vxui::FromQt(cbType_->currentText());
    const auto& types = PalletDestinationTypes();
    if (std::find(types.begin(), types.end(), typed) == types.end()) {
        const QSignalBlocker block(cbType_);
        cbType_->setCurrentIndex(cbType_->findText(vxui::ToQt(PalletTypeOfText(typed))));
    }
    ZipChange();
}

// Type and ZIP are judged together, and the answer is kept only as the enabled state of OK, which
// actOKExecute reads.
void TPdgEditPalletException::ZipChange()
{
    btnOK_->setEnabled(PalletZipAccepted(vxui::FromQt(cbType_->currentText()), vxui::FromQt(teZip_->text())));
}

// The check is repeated because this method can be called without a click on the button. The two
// public strings change only once it passes, so a cancelled dialog leaves them as they were handed
// in.
void TPdgEditPalletException::actOKExecute()
{
    ZipChange();
    if (!btnOK_->isEnabled()) return;
    DestinationType = vxui::FromQt(cbType_->currentText());
    DestinationZip = vxui::FromQt(teZip_->text().trimmed());
    accept();
}

// ---------------------------------------------------------------- list dialog

TPdgPalletExceptions::TPdgPalletExceptions(TvxConfig& config, QWidget* parent) : TPVxDialog(parent), config_(config)
{
    setObjectName("PdgPalletExceptions");
    setWindowTitle("Pallet Exceptions");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    auto* group = new QGroupBox("Always make pallets for these destinations", this);
    auto* inner = new QGridLayout(group);
    // The grid starts with the one blank row that stands for an empty list.
    sgDestinations_ = new QTableWidget(1, 2, group);
    sgDestinations_->setObjectName("sgDestinations");
    sgDestinations_->setHorizontalHeaderLabels({"Destination Type", "ZIP (3- or 5-digit)"});
    sgDestinations_->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgDestinations_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells can't be typed into; text reaches them only through SetRow, from the stored value or
    // from the edit dialog.
    sgDestinations_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgDestinations_->horizontalHeader()->setStretchLastSection(true);
    sgDestinations_->installEventFilter(this);
    inner->addWidget(sgDestinations_, 0, 0, 4, 1);
    // The order matters: the first three buttons go beside the grid and the last three into the
    // bottom row.
    const std::pair<const char*, const char*> actions[] = {
        {"actAdd", "&Add..."}, {"actEdit", "&Edit..."}, {"actRemove", "&Remove"},
        {"actOK", "&OK"},      {"actCancel", "&Cancel"}, {"actApply", "Appl&y"}};
    for (auto [name, text] : actions) buttons_.push_back(MakeButton(name, text, this));
    for (int i = 0; i < 3; ++i) inner->addWidget(buttons_[static_cast<std::size_t>(i)], i, 1);
    layout->addWidget(group, 0, 0, 1, 4);
    // Indexes 3, 4 and 5 become columns 1, 2 and 3, so OK, Cancel and Apply stand side by side and
    // column 0 stays free.
    for (int i = 3; i < 6; ++i) layout->addWidget(buttons_[static_cast<std::size_t>(i)], 1, i - 2);
    QObject::connect(Button("actAdd"), &QPushButton::clicked, this, [this] { actAddExecute(); });
    QObject::connect(Button("actEdit"), &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(Button("actRemove"), &QPushButton::clicked, this, [this] { actRemoveExecute(); });
    QObject::connect(Button("actOK"), &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(Button("actCancel"), &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(Button("actApply"), &QPushButton::clicked, this, [this] { actApplyExecute(); });
    QObject::connect(sgDestinations_, &QTableWidget::cellDoubleClicked, this, [this] { actEditExecute(); });
    SetDesignSize(520, 300);
}

// Gives null for an unknown name. The callers here use the result unchecked, so their names must
// match the table in the constructor.
QPushButton* TPdgPalletExceptions::Button(const std::string& name) const
{
    for (QPushButton* b : buttons_)
        if (b->objectName() == vxui::ToQt(name)) return b;
    return nullptr;
}

void TPdgPalletExceptions::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    // Only the first show loads the value; loading again when the dialog is hidden and shown would
    // drop rows not yet applied.
    if (!shown_) FormShow();
}

void TPdgPalletExceptions::FormShow()
{
    shown_ = true;
    const TVxVariant stored = config_.GetConfigValue(PalletExceptionsKey);
    const TPalletExceptionValue value =
        ReadPalletExceptions(stored.IsEmpty() || stored.IsNull() ? std::string() : stored.AsString());
    // Kept for actApplyExecute, which has to write these entries back.
    unreadable_ = value.unreadable;
    sgDestinations_->clearContents();
    // Loading restarts from one blank row. The first entry fills it and each later one adds a row:
    // three entries reuse row 0 and insert rows 1 and 2. With no entries the blank row remains.
    sgDestinations_->setRowCount(1);
    for (std::size_t i = 0; i < value.rows.size(); ++i) {
        if (i > 0) sgDestinations_->insertRow(sgDestinations_->rowCount());
        SetRow(static_cast<int>(i), value.rows[i]);
    }
    sgDestinations_->setCurrentCell(0, 0);
    EnableButtons();
    if (!unreadable_.empty()) {
        std::string text = UnreadableWarning;
        for (const std::string& entry : unreadable_) text += "\r\n     " + entry;
        vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
    }
}

// The row must already exist. The grid owns the new items and deletes those they replace.
void TPdgPalletExceptions::SetRow(int row, const TPalletException& value)
{
    sgDestinations_->setItem(row, 0, new QTableWidgetItem(vxui::ToQt(value.type)));
    sgDestinations_->setItem(row, 1, new QTableWidgetItem(vxui::ToQt(value.zip)));
}

// A single row with only a type or only a ZIP still counts as an entry; both cells must be blank.
bool TPdgPalletExceptions::IsEmpty() const
{
    return sgDestinations_->rowCount() == 1 && CellText(sgDestinations_, 0, 0).empty() &&
           CellText(sgDestinations_, 0, 1).empty();
}

std::vector<TPalletException> TPdgPalletExceptions::Rows() const
{
    std::vector<TPalletException> rows;
    for (int row = 0; row < sgDestinations_->rowCount(); ++row) {
        TPalletException value {CellText(sgDestinations_, row, 0), CellText(sgDestinations_, row, 1)};
        if (!value.type.empty() || !value.zip.empty()) rows.push_back(value);
    }
    return rows;
}

void TPdgPalletExceptions::EnableButtons()
{
    const bool rows = !IsEmpty();
    Button("actEdit")->setEnabled(rows);
    Button("actRemove")->setEnabled(rows);
}

// The strings must be set before the dialog is shown, because its FormShow fills the controls from
// them. On Cancel the caller's value stays untouched and the result is false.
bool TPdgPalletExceptions::EditRow(TPalletException& value)
{
    TPdgEditPalletException dialog(this);
    dialog.DestinationType = value.type;
    dialog.DestinationZip = value.zip;
    if (!ShowEditDialog(dialog)) return false;
    value = {dialog.DestinationType, dialog.DestinationZip};
    return true;
}

void TPdgPalletExceptions::actAddExecute()
{
    TPalletException value;
    if (!EditRow(value)) return;
    // The first destination goes into the grid's single empty row.
    const int row = IsEmpty() ? 0 : sgDestinations_->rowCount();
    // Row 0 is always there, so a row is inserted only behind existing entries: with three rows
    // the new one becomes row 3.
    if (row > 0) sgDestinations_->insertRow(row);
    SetRow(row, value);
    sgDestinations_->setCurrentCell(row, 0);
    EnableButtons();
}

void TPdgPalletExceptions::actEditExecute()
{
    if (IsEmpty()) return;
    // The current row is -1 when no cell is current; the first row is taken then.
    const int row = std::max(sgDestinations_->currentRow(), 0);
    TPalletException value {CellText(sgDestinations_, row, 0), CellText(sgDestinations_, row, 1)};
    if (EditRow(value)) SetRow(row, value);
    EnableButtons();
}

void TPdgPalletExceptions::actRemoveExecute()
{
    if (IsEmpty()) return;
    const int row = std::max(sgDestinations_->currentRow(), 0);
    // The last remaining row is blanked, not removed, so that the grid keeps the single row
    // IsEmpty looks for.
    if (sgDestinations_->rowCount() == 1) {
        sgDestinations_->clearContents();
    } else {
        sgDestinations_->removeRow(row);
        // The selection stays at the same position, or moves up when the bottom row went: removing
        // row 2 of three leaves two rows, and min(2, 1) selects row 1.
        sgDestinations_->setCurrentCell(std::min(row, sgDestinations_->rowCount() - 1), 0);
    }
    EnableButtons();
}

// The dialog stays open afterwards, and a later Cancel does not take back what was written here.
void TPdgPalletExceptions::actApplyExecute()
{
    config_.SetConfigValue(PalletExceptionsKey, TVxVariant(WritePalletExceptions(Rows(), unreadable_)));
}

void TPdgPalletExceptions::actOKExecute()
{
    actApplyExecute();
    accept();
}

void TPdgPalletExceptions::actCancelExecute() { reject(); }

// Returning true uses up the key, so Enter opens the edit dialog and goes no further. These keys
// work even while the Edit and Remove buttons are disabled, which is why both handlers test
// IsEmpty themselves.
bool TPdgPalletExceptions::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sgDestinations_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: actEditExecute(); return true;
        case Qt::Key_Insert: actAddExecute(); return true;
        case Qt::Key_Delete: actRemoveExecute(); return true;
        default: break;
        }
    }
    return TPVxDialog::eventFilter(watched, event);
}
