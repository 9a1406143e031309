/*
 * Edits the postal exception tables, one tab per table, all through the single dataset
 * fdsPostalExceptions. The caller fills TableSet or TypeSet before each showing; FormShow turns
 * them into tabs, and TabControl1Change selects the table in the data module and fits columns,
 * ordering and buttons to it. Add and edit go through EditDatum to a dialog that works on the
 * dataset's current row and reads the selected table's flags to decide which entries it accepts.
 * Group breaks are rows of the same dataset with a special datum, and inserting one renumbers the
 * table. Closing clears the caller's choice.
 */
#include "listconfig/tables/TPdgExceptionTable.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTableWidget>

#include <algorithm>

namespace {

// True while a row holds changes that still have to be posted or cancelled.
bool Editing(TVxFBDataSet& rows)
{
    return rows.State() == TVxDataSetState::dsEdit || rows.State() == TVxDataSetState::dsInsert;
}

// Null and empty read the same, so comparing a field with typed text sees no change between the
// two.
std::string TextOf(TVxFBDataSet& rows, const std::string& field)
{
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Null reads as 0, the value the mail entry list uses for its blank item.
int IntOf(TVxFBDataSet& rows, const std::string& field)
{
    auto value = rows.FieldByName(field);
    return value.IsNull() ? 0 : value.AsInteger();
}

// The words an entry may be besides a destination; they keep Other checked.
bool IsSpecialWord(const std::string& datum)
{
    // Without this test "OTHER" would be taken for the letter O followed by "THER" in a table that
    // allows OMX.
    return datum == "OTHER" || datum == "FORGN" || datum == "FIRM" || datum == GroupBreakDatum;
}

// The result points into the given vector and is only good until that vector changes; nullptr when
// the id is not there.
const TExceptionTable* TableOf(const std::vector<TExceptionTable>& tables, int id)
{
    for (const auto& t : tables)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- edit dialog

TPdgEditDatum::TPdgEditDatum(TPdmExceptionTables& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgEditDatum");
    setWindowTitle("Edit Datum");
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    lblDestination_ = new QLabel("Destination:", this);
    layout->addWidget(lblDestination_, 0, 0);
    int column = 1;
    for (auto [button, name, text] : {std::tuple {&rbSCF_, "rbSCF", "SCF"}, std::tuple {&rbADC_, "rbADC", "ADC"},
                                      std::tuple {&rbOMX_, "rbOMX", "OMX"}, std::tuple {&rbMADC_, "rbMADC", "MADC"},
                                      std::tuple {&rbOther_, "rbOther", "Other"}}) {
        *button = new QRadioButton(text, this);
        (*button)->setObjectName(name);
        // The buttons take columns 1 to 5 of the first row, after the label in column 0.
        layout->addWidget(*button, 0, column++);
    }
    lblZip_ = new QLabel("ZIP:", this);
    teZipCode_ = new QLineEdit(this);
    teZipCode_->setObjectName("teZipCode");
    teZipCode_->setMaxLength(DatumLength);
    lblZip_->setBuddy(teZipCode_);
    lblRouteHint_ = new QLabel("+ optional B, C, G, H, or R if 5-digit ZIP", this);
    layout->addWidget(lblZip_, 1, 0);
    layout->addWidget(teZipCode_, 1, 1, 1, 2);
    layout->addWidget(lblRouteHint_, 1, 3, 1, 3);
    lblMailEntry_ = new QLabel("Mail Entry Point:", this);
    lcbMailEntry_ = new QComboBox(this);
    lcbMailEntry_->setObjectName("lcbMailEntry");
    // An event filter sees the list's events before the list itself does. The Del key is acted on
    // in FormKeyDown while this list has the focus.
    lcbMailEntry_->installEventFilter(this);
    lblMailEntryHint_ = new QLabel("(Press the Del key to remove the mail entry point.)", this);
    layout->addWidget(lblMailEntry_, 2, 0);
    layout->addWidget(lcbMailEntry_, 2, 1, 1, 5);
    layout->addWidget(lblMailEntryHint_, 3, 1, 1, 5);
    lblDebug_ = new QLabel(this);
    lblDebug_->setObjectName("lblDebug");
    lblDebug_->hide();
    layout->addWidget(lblDebug_, 4, 0, 1, 6);
    btnOK_ = new QPushButton("&OK", this);
    btnOK_->setObjectName("actOK");
    btnCancel_ = new QPushButton("&Cancel", this);
    btnCancel_->setObjectName("actCancel");
    layout->addWidget(btnOK_, 5, 4);
    layout->addWidget(btnCancel_, 5, 5);
    QObject::connect(teZipCode_, &QLineEdit::textChanged, this, [this] { teZipCodeChange(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    auto* debug = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this);
    QObject::connect(debug, &QShortcut::activated, this, [this] { ShowDebug(!DebugShown()); });
    SetDesignSize(520, 200);
}

// Anything but the four letters gives rbOther_, which FormShow takes to mean that the entry has no
// destination letter.
QRadioButton* TPdgEditDatum::Destination(char letter) const
{
    switch (letter) {
    case 'S': return rbSCF_;
    case 'A': return rbADC_;
    case 'O': return rbOMX_;
    case 'M': return rbMADC_;
    default: return rbOther_;
    }
}

bool TPdgEditDatum::DebugShown() const { return lblDebug_->isVisible(); }

void TPdgEditDatum::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// Sets up the controls from the current row and from IsGroupBreak, Table and the Allow switches,
// which must be set beforehand. It runs when the dialog is shown and again when FormKeyDown moves
// to another row, so it sets each control's visibility both ways.
void TPdgEditDatum::FormShow()
{
    TVxFBDataSet& rows = data_.fdsPostalExceptions;
    const TExceptionTableFlags& flags = data_.Current().flags;
    const bool adding = rows.State() == TVxDataSetState::dsInsert;
    setWindowTitle(vxui::ToQt((adding ? "Add " : "Edit ") + (Table.empty() ? std::string("Datum") : Table)));
    // A mail entry point belongs to a group break only, and only in tables whose flags ask for it.
    const bool mailEntry = IsGroupBreak && flags.mailEntry;
    lblDestination_->setText(IsGroupBreak ? "Group Break" : "Destination:");
    for (QWidget* w : {static_cast<QWidget*>(lblZip_), static_cast<QWidget*>(teZipCode_)}) w->setVisible(!IsGroupBreak);
    lblRouteHint_->setVisible(!IsGroupBreak && flags.zip5RouteType);
    for (QWidget* w : {static_cast<QWidget*>(lblMailEntry_), static_cast<QWidget*>(lcbMailEntry_),
                       static_cast<QWidget*>(lblMailEntryHint_)}) {
        w->setVisible(mailEntry);
        w->setEnabled(mailEntry);
    }
    // Other makes sense only beside at least one real destination; with none allowed the whole row
    // of buttons is hidden.
    const bool anyDestination = !IsGroupBreak && (AllowSCF || AllowADC || AllowOMX || AllowMADC);
    rbSCF_->setVisible(!IsGroupBreak && AllowSCF);
    rbADC_->setVisible(!IsGroupBreak && AllowADC);
    rbOMX_->setVisible(!IsGroupBreak && AllowOMX);
    rbMADC_->setVisible(!IsGroupBreak && AllowMADC);
    rbOther_->setVisible(anyDestination);

    if (IsGroupBreak) {
        const QSignalBlocker block(lcbMailEntry_);
        lcbMailEntry_->clear();
        // The blank first item carries 0, which is also what IntOf gives for a null MAIL_ENTRY_ID,
        // so a row without an entry point finds this item.
        lcbMailEntry_->addItem(QString(), 0);
        TVxFBDataSet& points = data_.fdsMailEntryPoints;
        if (points.Active())
            for (points.First(); !points.Eof(); points.Next())
                lcbMailEntry_->addItem(vxui::ToQt(TextOf(points, "NAME")), IntOf(points, "MAIL_ENTRY_ID"));
        const int index = lcbMailEntry_->findData(IntOf(rows, "MAIL_ENTRY_ID"));
        // A stored entry point that is not in the list shows as blank.
        lcbMailEntry_->setCurrentIndex(index < 0 ? 0 : index);
        // A group break has no ZIP to check, so OK is available at once.
        btnOK_->setEnabled(true);
        if (mailEntry) lcbMailEntry_->setFocus();
        return;
    }
    // The stored entry picks its destination when the table allows that letter.
    const std::string datum = TextOf(rows, "DATUM");
    QRadioButton* chosen = rbOther_;
    std::string zip = datum;
    // "S123" checks SCF and shows "123" when SCF is allowed; otherwise Other is checked and "S123"
    // is shown whole. "12345" starts with no destination letter and goes to Other unchanged.
    // NewDatum puts the two parts together again.
    if (!datum.empty() && !IsSpecialWord(datum)) {
        QRadioButton* letter = Destination(datum[0]);
        // isVisibleTo asks whether the button would show if the dialog did, so it tells whether
        // the letter is allowed even while the dialog is not on screen.
        if (letter != rbOther_ && letter->isVisibleTo(this)) {
            chosen = letter;
            zip = datum.substr(1);
        }
    }
    chosen->setChecked(true);
    teZipCode_->setText(vxui::ToQt(zip));
    // Called directly because setText raises no signal when the text does not change, and OK must
    // still be set for this row.
    teZipCodeChange();
    teZipCode_->setFocus();
}

void TPdgEditDatum::teZipCodeChange()
{
    const QString upper = teZipCode_->text().toUpper();
    if (upper != teZipCode_->text()) {
        // Blocking the signal keeps setText from calling this method again. setText also moves the
        // cursor to the end, so it is put back for typing in the middle of the text.
        const QSignalBlocker block(teZipCode_);
        const int at = teZipCode_->cursorPosition();
        teZipCode_->setText(upper);
        teZipCode_->setCursorPosition(at);
    }
    if (IsGroupBreak) return;
    const TExceptionTableFlags& flags = data_.Current().flags;
    // The selected table's flags decide which forms of ZIP enable OK; with no flag set the set of
    // forms stays empty.
    TVxZipSet forms;
    if (flags.zip3) forms.Include(TVxZipLengths::ZIP3);
    if (flags.zip5) forms.Include(TVxZipLengths::ZIP5);
    if (flags.zip5RouteType) forms.Include(TVxZipLengths::ZIP5_WITH_ROUTE_TYPE);
    if (flags.other) forms.Include(TVxZipLengths::OTHER);
    btnOK_->setEnabled(IsValidZip(vxui::FromQt(teZipCode_->text()), forms));
}

// Reverses the split made in FormShow: SCF with "123" gives "S123", while Other gives the trimmed
// text alone. A group break keeps its stored datum.
std::string TPdgEditDatum::NewDatum() const
{
    TVxFBDataSet& rows = data_.fdsPostalExceptions;
    if (IsGroupBreak) return TextOf(rows, "DATUM");
    const std::string zip = Trim(vxui::FromQt(teZipCode_->text()));
    for (char letter : {'S', 'A', 'O', 'M'})
        if (Destination(letter)->isVisibleTo(this) && Destination(letter)->isChecked()) return letter + zip;
    return zip;
}

bool TPdgEditDatum::actOKExecute()
{
    // The button's state holds the result of the ZIP check, so it is tested here for callers that
    // don't come through a click.
    if (!btnOK_->isEnabled()) return false;
    TVxFBDataSet& rows = data_.fdsPostalExceptions;
    try {
        const std::string datum = NewDatum();
        if (datum != TextOf(rows, "DATUM")) {
            // Only a real difference starts an edit, so OK on an unchanged row posts nothing. A
            // row being added is in insert state already.
            if (!Editing(rows)) rows.Edit();
            VxDataSetChanged(rows);
            data_.SetDatum(datum);
        }
        if (IsGroupBreak && data_.Current().flags.mailEntry) {
            const int entry = lcbMailEntry_->currentData().toInt();
            if (entry != IntOf(rows, "MAIL_ENTRY_ID")) {
                if (!Editing(rows)) rows.Edit();
                VxDataSetChanged(rows);
                // The blank item is stored as null, not as 0.
                if (entry == 0)
                    rows.FieldByName("MAIL_ENTRY_ID").Clear();
                else
                    rows.FieldByName("MAIL_ENTRY_ID").SetAsInteger(entry);
            }
        }
        if (Editing(rows)) rows.Post();
    } catch (const std::exception& e) {
        // The dialog stays open with the row still pending, so the user can correct the entry and
        // press OK again; FormClose cancels the row if they give up.
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return false;
    }
    accept();
    return true;
}

void TPdgEditDatum::actCancelExecute() { reject(); }

// Drops what Cancel or a failed OK left pending. After a successful OK the row has been posted and
// there is nothing to cancel.
void TPdgEditDatum::FormClose()
{
    TPVxDialog::FormClose();
    if (Editing(data_.fdsPostalExceptions)) data_.fdsPostalExceptions.Cancel();
}

// The text is built on each call, so it has to be called again after moving to another row.
void TPdgEditDatum::ShowDebug(bool shown)
{
    TVxFBDataSet& rows = data_.fdsPostalExceptions;
    lblDebug_->setText(vxui::ToQt("Key: " + TextOf(rows, "POSTAL_EXCEPTION_DATA_ID") + "   Table: " +
                                  TextOf(rows, "POSTAL_EXCEPTION_ID") + "   Order: " + TextOf(rows, "DATUM2")));
    lblDebug_->setVisible(shown);
}

void TPdgEditDatum::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    TVxFBDataSet& rows = data_.fdsPostalExceptions;
    // While the row's key is shown, Page Down and Home walk the rows.
    if (DebugShown() && !Editing(rows) && (key == Qt::Key_PageDown || key == Qt::Key_Home)) {
        // Next past the last row sets Eof, and Last then brings the dataset back onto a row.
        key == Qt::Key_Home ? rows.First() : rows.Next();
        if (rows.Eof()) rows.Last();
        // Must come before FormShow, which chooses between the ZIP controls and the mail entry
        // list by it.
        IsGroupBreak = TextOf(rows, "DATUM") == GroupBreakDatum;
        FormShow();
        ShowDebug(true);
        // key is passed by reference; 0 marks it as used up.
        key = 0;
        return;
    }
    if (key == Qt::Key_Delete && lcbMailEntry_->hasFocus()) {
        // Item 0 is the blank one, which OK stores as no entry point.
        lcbMailEntry_->setCurrentIndex(0);
        key = 0;
        return;
    }
    TPVxDialog::FormKeyDown(key, shift);
}

// ---------------------------------------------------------------- list dialog

TPdgExceptionTable::TPdgExceptionTable(TPdmExceptionTables& data, QWidget* parent)
    : TPdgListEditor("Postal Exception Tables", parent), data_(data)
{
    setObjectName("PdgExceptionTable");
    Rows = &data_.fdsPostalExceptions;
    KeyField = "POSTAL_EXCEPTION_DATA_ID";
    tabs_ = new QTabBar(this);
    tabs_->setObjectName("TabControl1");
    btnGroupBreak_ = new QPushButton("Insert &Group Break", this);
    btnGroupBreak_->setObjectName("actGroupBreak");
    btnGroupBreak_->setAutoDefault(false);
    auto* layout = static_cast<QGridLayout*>(this->layout());
    // The grid gives up its place so that the tabs can take row 0; it comes back below them,
    // spanning rows 1 to 5. The cast above relies on the base dialog using a grid layout.
    layout->removeWidget(Grid());
    layout->addWidget(tabs_, 0, 0);
    layout->addWidget(Grid(), 1, 0, 5, 1);
    layout->addWidget(btnGroupBreak_, 5, 1);
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int index) { TabControl1Change(index); });
    QObject::connect(btnGroupBreak_, &QPushButton::clicked, this, [this] { actGroupBreakExecute(); });
    // Remove asks first here.
    QObject::disconnect(Button("actRemove"), nullptr, this, nullptr);
    // The disconnect above drops every connection from this button to the dialog, so it has to
    // come before this one. Without it an earlier handler would run as well, without the question.
    QObject::connect(Button("actRemove"), &QPushButton::clicked, this, [this] {
        if (!Rows->Active() || Rows->IsEmpty()) return;
        if (AskToRemove(RemoveQuestion)) actRemoveExecute();
    });
    for (int key : {Qt::Key_PageUp, Qt::Key_PageDown}) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        QObject::connect(shortcut, &QShortcut::activated, this, [this, key] {
            if (tabs_->count() == 0) return;
            // Going back is done by adding count - 1, which keeps the sum from turning negative.
            // With 4 tabs, Page Up on tab 0 gives (0 + 3) % 4 = 3, and Page Down on tab 3 gives (3
            // + 1) % 4 = 0.
            const int step = key == Qt::Key_PageUp ? tabs_->count() - 1 : 1;
            tabs_->setCurrentIndex((tabs_->currentIndex() + step) % tabs_->count());
        });
    }
    // The kind of the current row decides which form of the dialog opens: a group break or a ZIP
    // entry.
    ShowEditDialog = [this](TPdgListEditor&) { return EditDatum(TextOf(*Rows, "DATUM") == GroupBreakDatum); };
    CellText = [this](TPdgListEditor&, const TListColumn& column) -> std::string {
        if (column.field == "REC_NO") return std::to_string(Rows->RecNo());
        if (column.field == "DATUM") return TPdmExceptionTables::DatumText(TextOf(*Rows, "DATUM"));
        if (column.field == "MAIL_ENTRY_NAME") {
            const int entry = IntOf(*Rows, "MAIL_ENTRY_ID");
            TVxFBDataSet& points = data_.fdsMailEntryPoints;
            // The entry point's name comes from a second dataset, whose cursor Locate moves. The
            // cell stays blank for no entry point, a closed dataset or an id that isn't found.
            if (entry <= 0 || !points.Active() || !points.Locate("MAIL_ENTRY_ID", TVxFBValue::FromInt(entry))) return {};
            return TextOf(points, "NAME");
        }
        return TextOf(*Rows, column.field);
    };
    SetTransaction(&data_.ibtPET);
}

void TPdgExceptionTable::showEvent(QShowEvent* event)
{
    TPdgListEditor::showEvent(event);
    FormShow();
}

void TPdgExceptionTable::FormShow()
{
    if (!Title.empty()) setWindowTitle(vxui::ToQt(Title));
    tables_ = data_.Tables();
    tabTables_.clear();
    // Adding and removing tabs raises currentChanged, which would run TabControl1Change while
    // tabTables_ is only half filled. The block lasts to the end of the method and so silences
    // setCurrentIndex(0) too; that is why TabControl1Change(0) is called by hand.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0) tabs_->removeTab(0);
    for (const TExceptionTable& table : tables_) {
        // A table gets a tab if its type is in TypeSet, or if its id is in TableSet and lies from
        // 1 to 11.
        const bool chosen = table.id >= 1 && table.id <= 11 && TableSet.count(table.id) > 0;
        if (TypeSet.count(table.type) == 0 && !chosen) continue;
        tabs_->addTab(vxui::ToQt(table.name));
        // Kept in step with the tabs: the position in tabTables_ is the tab's index, which
        // TabControl1Change turns back into a table id.
        tabTables_.push_back(table.id);
        TableSet.insert(table.id);
    }
    Events().Open();
    tabs_->setCurrentIndex(0);
    TabControl1Change(0);
}

void TPdgExceptionTable::FormDeactivate()
{
    TableSet.clear();
    TypeSet.clear();
}

void TPdgExceptionTable::TabControl1Change(int index)
{
    // The index is -1 when there are no tabs, and tabTables_ is empty when no table was chosen;
    // the current table then stays as it was.
    if (index < 0 || index >= static_cast<int>(tabTables_.size())) return;
    const TExceptionTable* table = TableOf(tables_, tabTables_[static_cast<std::size_t>(index)]);
    if (!table) return;
    // Comes first because EnableGroupBreak and the edit dialog read the selected table through
    // data_.Current(). The grid is refreshed only once the columns and order fields fit the new
    // table.
    data_.SelectTable(*table);
    const bool ordered = table->Ordered();
    // An unordered table clears all three order settings, so nothing stays behind from an ordered
    // tab shown before.
    Resequence = ordered ? Rows : nullptr;
    OrderField = ordered ? "DATUM2" : "";
    MasterField = ordered ? "POSTAL_EXCEPTION_ID" : "";
    MasterKey = table->id;
    if (ordered)
        Columns = {{"REC_NO", "Order"}, {"DATUM", table->flags.datumName}, {"MAIL_ENTRY_NAME", "Mail Entry Point"}};
    else
        Columns = {{"DATUM", table->flags.datumName}};
    for (const char* name : {"actUp", "actDown"}) Button(name)->setVisible(ordered);
    btnGroupBreak_->setVisible(ordered);
    RefreshGrid();
    EnableGroupBreak();
}

// A break is placed after an existing row, so an empty table offers none.
void TPdgExceptionTable::EnableGroupBreak()
{
    btnGroupBreak_->setEnabled(data_.Current().Ordered() && Rows->Active() && !Rows->IsEmpty());
}

bool TPdgExceptionTable::EditDatum(bool groupBreak)
{
    TPdgEditDatum dialog(data_, this);
    const int id = data_.Current().id;
    // Table 4 offers all four destinations and table 5 only ADC; other tables, and group breaks,
    // offer none, which leaves just the plain entry.
    dialog.AllowSCF = dialog.AllowOMX = dialog.AllowMADC = !groupBreak && id == 4;
    dialog.AllowADC = !groupBreak && (id == 4 || id == 5);
    dialog.IsGroupBreak = groupBreak;
    dialog.Table = tabs_->currentIndex() >= 0 ? vxui::FromQt(tabs_->tabText(tabs_->currentIndex())) : std::string();
    const bool ok = ShowDatumDialog(dialog);
    EnableGroupBreak();
    return ok;
}

// Adds a break after the current row and then numbers the whole table anew. With keys 10, 20, 30
// and 20 current, the list becomes 10, 20, 0, 30; if the new row gets key 41, it becomes 10, 20,
// 41, 30 and DATUM2 runs from 1 to 4. The 0 only holds the place until the new key is known.
void TPdgExceptionTable::actGroupBreakExecute()
{
    if (!btnGroupBreak_->isEnabled()) return;
    // The keys in order, with the new break's place right after the current row.
    const int current = CurrentKey();
    std::vector<int> keys;
    for (Rows->First(); !Rows->Eof(); Rows->Next()) {
        keys.push_back(Rows->FieldByName(KeyField).AsInteger());
        if (keys.back() == current) keys.push_back(0);
    }
    // If the current key was not met in the loop, the break goes to the end.
    if (std::find(keys.begin(), keys.end(), 0) == keys.end()) keys.push_back(0);
    // Appended after the keys are collected, so the new row appears in the list only through its
    // placeholder.
    Rows->Append();
    VxDataSetChanged(*Rows);
    int added = 0;
    try {
        data_.SetDatum(GroupBreakDatum);
        // Read while the new row is current; the numbering below moves the cursor through the
        // table.
        added = Rows->FieldByName(KeyField).AsInteger();
        Rows->Post();
    } catch (const std::exception& e) {
        // The numbering has not begun yet, so cancelling the new row leaves the old order as it
        // was.
        if (Editing(*Rows)) Rows->Cancel();
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        RefreshGrid();
        return;
    }
    std::replace(keys.begin(), keys.end(), 0, added);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!Rows->Locate(KeyField, TVxFBValue::FromInt(keys[i]))) continue;
        Rows->Edit();
        Rows->FieldByName("DATUM2").SetAsInteger(static_cast<int>(i) + 1);
        Rows->Post();
    }
    // The rows are read again after the numbering, and Locate then selects the new break by its
    // key.
    Rows->CloseOpen();
    RefreshGrid();
    Locate(added);
    EnableGroupBreak();
}

// The table choice lasts for one showing only, so a caller that reuses the dialog must fill
// TableSet or TypeSet again.
void TPdgExceptionTable::FormClose()
{
    TPdgListEditor::FormClose();
    FormDeactivate();  // each caller chooses the tables anew
}
