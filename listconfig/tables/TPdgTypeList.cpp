/*
 * Lists the rows of a type table in a grid and edits one at a time in a second dialog, both
 * working on the same data set passed in by the caller. A TTypeTable supplies the captions, key
 * column and choice of check boxes, so one pair of dialogs serves both tables. The list finds the
 * selected row again by its id, puts it into edit state and hands the set over. The edit dialog
 * loads its controls when shown, posts them on OK and cancels the row otherwise. Neither dialog
 * commits.
 */
#include "listconfig/tables/TPdgTypeList.h"

#include "foundation/data/TVxDataSource.h"
#include "listconfig/editors/ListEditorShape.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// The dialogs keep a reference to the table they are given, so it has to outlive them, as these
// file-level constants do.
const TTypeTable kDeliveryTypeTable {"Delivery Types", "Add/Edit Delivery Type", "DELIVERY_TYPE_ID", true};
const TTypeTable kPayTypeTable {"Pay Types", "Add/Edit Pay Type", "PAY_TYPE_ID", false};

namespace {

// A column the data set lacks reads as false, so RefreshGrid can ask for ELECTRONIC whichever
// table it shows. Only the exact text T counts as set.
bool IsTrue(TVxFBDataSet& rows, const char* field)
{
    return rows.FieldIndex(field) >= 0 && rows.FieldByName(field).AsString() == "T";
}


}  // namespace

// ---------------------------------------------------------------- edit dialog

TPdgEditType::TPdgEditType(TVxFBDataSet& rows, const TTypeTable& table, QWidget* parent)
    : TPVxDialog(parent), rows_(rows), table_(table)
{
    setObjectName(table.delivery ? "PdgEditDeliveryType" : "PdgEditPayType");
    setWindowTitle(table.editCaption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    description_ = new QLineEdit(this);
    description_->setObjectName("PVxDBTextEdit1");
    description_->setMaxLength(20);
    layout->addWidget(description_);
    if (table.delivery) {
        AddBox(this, layout, "HIDDEN", "Hide");
        AddBox(this, layout, "ELECTRONIC", "Digital");
        AddBox(this, layout, "VEXTORIAL_DEFINED", "Defined by Vextorial");
        AddBox(this, layout, "VEXTORIAL_HIDDEN", "Hidden by Vextorial");
    } else {
        auto* options = new QGroupBox("Options", this);
        auto* optionsLayout = new QVBoxLayout(options);
        AddBox(options, optionsLayout, "HIDDEN", "Do not show as an available Pay Type");
        layout->addWidget(options);
        // The system's own settings of a pay type: kept on the form, not shown.
        auto* system = new QGroupBox("Vextorial-Only Controls", this);
        auto* systemLayout = new QVBoxLayout(system);
        AddBox(system, systemLayout, "VEXTORIAL_DEFINED", "Defined by Vextorial");
        AddBox(system, systemLayout, "VEXTORIAL_HIDDEN", "Hidden by Vextorial");
        AddBox(system, systemLayout, "CALCULATE_EI", "Use when calculating Earned Income");
        AddBox(system, systemLayout, "PAID", "Qualifies as Paid Roriravidev");
        layout->addWidget(system);
        // Hiding the group does not disable its boxes: where DescriptionChange leaves CALCULATE_EI
        // and PAID enabled, actOKExecute still writes them back, with the values FormShow loaded.
        system->setVisible(false);
    }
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
    QObject::connect(description_, &QLineEdit::textChanged, this, [this] { DescriptionChange(); });
    SetDesignSize(380, table.delivery ? 200 : 180);
}

// The field name is both the box's key in boxes_ and the column it shows, so a box added here is
// loaded by FormShow and, while enabled, saved by actOKExecute without further code.
QCheckBox* TPdgEditType::AddBox(QWidget* parent, QVBoxLayout* layout, const char* field, const char* caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString("cb") + field);
    layout->addWidget(box);
    boxes_[field] = box;
    return box;
}

QCheckBox* TPdgEditType::Box(const std::string& field) const
{
    auto found = boxes_.find(field);
    return found == boxes_.end() ? nullptr : found->second;
}

void TPdgEditType::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgEditType::FormShow()
{
    // Unblocked, setText would run DescriptionChange before the boxes are filled. The explicit
    // call further down runs it once, also when the text stays the same and no signal would come.
    const QSignalBlocker blocker(description_);
    description_->setText(vxui::ToQt(rows_.FieldByName("DESCRIPTION").AsString()));
    for (const auto& [field, box] : boxes_) box->setChecked(IsTrue(rows_, field.c_str()));
    DescriptionChange();
    if (description_->isEnabled()) description_->setFocus();
}

// The enabled states come from the row's stored flags, not from the boxes on screen, and they
// decide which flags actOKExecute saves. A row the system defines but does not hide has its name
// locked while HIDDEN stays open, so the user can still hide it.
void TPdgEditType::DescriptionChange()
{
    // What the system defines keeps its name; what it hides stays hidden.
    const bool ownRow = !IsTrue(rows_, "VEXTORIAL_DEFINED");
    description_->setEnabled(ownRow);
    Box("VEXTORIAL_DEFINED")->setEnabled(false);
    Box("VEXTORIAL_HIDDEN")->setEnabled(false);
    Box("HIDDEN")->setEnabled(!IsTrue(rows_, "VEXTORIAL_HIDDEN"));
    // Each branch touches boxes the constructor made for that table alone; Box would return null
    // for the other table's.
    if (table_.delivery) {
        Box("ELECTRONIC")->setEnabled(false);
    } else {
        Box("CALCULATE_EI")->setEnabled(ownRow);
        Box("PAID")->setEnabled(ownRow);
    }
    // Blanks alone do not make a description. Trim serves this test only: actOKExecute passes the
    // text to the field untrimmed.
    ok_->setEnabled(!Trim(vxui::FromQt(description_->text())).empty());
}

void TPdgEditType::actOKExecute()
{
    if (!RowBeingEdited(rows_)) {
        rows_.Edit();
        VxDataSetChanged(rows_);
    }
    rows_.FieldByName("DESCRIPTION").SetAsString(vxui::FromQt(description_->text()));
    for (const auto& [field, box] : boxes_)
        if (box->isEnabled()) rows_.FieldByName(field).SetAsFlag(box->isChecked());
    rows_.Post();
    accept();
}

void TPdgEditType::actCancelExecute() { reject(); }

// Qt brings accept(), reject() and Escape through done(), so an abandoned edit is dropped in this
// one place. OK has posted the row before it calls accept(), and an accepted result cancels
// nothing.
void TPdgEditType::done(int result)
{
    if (result != Accepted && RowBeingEdited(rows_)) rows_.Cancel();
    TPVxDialog::done(result);
}

// ---------------------------------------------------------------- list dialog

TPdgTypeList::TPdgTypeList(TVxFBDataSet& rows, const TTypeTable& table, QWidget* parent)
    : TPVxDialog(parent), rows_(rows), table_(table)
{
    setObjectName(table.delivery ? "PdgDeliveryTypes" : "PdgPayTypes");
    setWindowTitle(table.caption);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    grid_ = new QTableWidget(this);
    grid_->setObjectName("cxDBTreeList1");
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 0, 0, 4, 1);
    const std::pair<const char*, const char*> actions[] = {
        {"actAdd", "&Add..."}, {"actEdit", "&Edit..."}, {"actRemove", "&Remove"}, {"actOK", "&OK"}, {"actCancel", "&Cancel"}};
    int row = 0;
    for (auto [name, text] : actions) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setAutoDefault(false);
        buttons_[name] = button;
        layout->addWidget(button, row++, 1);
    }
    QObject::connect(buttons_["actEdit"], &QPushButton::clicked, this, [this] { actEditExecute(); });
    QObject::connect(buttons_["actOK"], &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(buttons_["actCancel"], &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(grid_, &QTableWidget::cellClicked, this, [this] { EnableButtons(); });
    QObject::connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] { actEditExecute(); });
    SetDesignSize(640, 360);
}

QPushButton* TPdgTypeList::Button(const std::string& name) const
{
    auto found = buttons_.find(name);
    return found == buttons_.end() ? nullptr : found->second;
}

void TPdgTypeList::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

void TPdgTypeList::FormShow()
{
    // Only Edit is offered, in Remove's place.
    buttons_["actAdd"]->setVisible(false);
    buttons_["actRemove"]->setVisible(false);
    auto* layout = static_cast<QGridLayout*>(this->layout());
    // Adding the button again takes it out of its first cell, row 1, and puts it in row 2, where
    // Remove was.
    layout->addWidget(buttons_["actEdit"], 2, 1);
    if (!rows_.Active()) rows_.Open();
    RefreshGrid();
    EnableButtons();
}

void TPdgTypeList::RefreshGrid()
{
    // Read before the loop below, which leaves the set at its end. A caller that wants its row
    // selected again has to place the set on it first, as actEditExecute does with Locate; without
    // a current row the key is 0 and the selection normally falls to the first row.
    const int current = rows_.Active() && !rows_.IsEmpty() && !rows_.Eof() ? rows_.FieldByName(table_.keyField).AsInteger() : 0;
    struct TRow {
        int id;
        std::string description;
        bool hidden, digital;
    };
    std::vector<TRow> rows;
    for (rows_.First(); !rows_.Eof(); rows_.Next())
        rows.push_back({rows_.FieldByName(table_.keyField).AsInteger(), rows_.FieldByName("DESCRIPTION").AsString(),
                        IsTrue(rows_, "HIDDEN"), IsTrue(rows_, "ELECTRONIC")});
    // Sorting can move a row, so the selection is matched by id: ids 3, 1, 2 with the set on 3
    // select the third grid row.
    std::sort(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) { return a.id < b.id; });
    QStringList titles {"ID", "Description", "Hidden"};
    if (table_.delivery) titles << "Digital";
    grid_->clear();
    grid_->setColumnCount(titles.size());
    grid_->setHorizontalHeaderLabels(titles);
    grid_->setRowCount(static_cast<int>(rows.size()));
    int currentRow = 0;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TRow& row = rows[static_cast<std::size_t>(r)];
        if (row.id == current) currentRow = r;
        grid_->setItem(r, 0, new QTableWidgetItem(QString::number(row.id)));
        grid_->setItem(r, 1, new QTableWidgetItem(vxui::ToQt(row.description)));
        auto flag = [](bool on) {
            auto* item = new QTableWidgetItem;
            // Without ItemIsUserCheckable the check mark only displays the flag; a click cannot
            // toggle it.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            return item;
        };
        grid_->setItem(r, 2, flag(row.hidden));
        if (table_.delivery) grid_->setItem(r, 3, flag(row.digital));
    }
    grid_->resizeColumnsToContents();
    if (!rows.empty()) grid_->setCurrentCell(currentRow, 0);
}

void TPdgTypeList::EnableButtons()
{
    buttons_["actAdd"]->setEnabled(false);
    buttons_["actRemove"]->setEnabled(false);
    buttons_["actEdit"]->setEnabled(rows_.Active() && rows_.RecordCount() > 0);
}

void TPdgTypeList::actEditExecute()
{
    if (!buttons_["actEdit"]->isEnabled() || grid_->currentRow() < 0) return;
    const int id = grid_->item(grid_->currentRow(), 0)->text().toInt();
    // The grid holds copies and selecting in it does not move the data set, so the row is located
    // by the id from column 0.
    if (!rows_.Locate(table_.keyField, TVxFBValue::FromInt(id))) return;
    rows_.Edit();
    VxDataSetChanged(rows_);
    TPdgEditType dialog(rows_, table_, this);
    if (ShowEdit)
        ShowEdit(dialog);
    else
        dialog.exec();
    // A ShowEdit handler may return without the dialog passing through done(), which would leave
    // the row in edit state.
    if (RowBeingEdited(rows_)) rows_.Cancel();
    VxDataSetChanged(rows_);
    RefreshGrid();
    EnableButtons();
}
