/*
 * Edits one sublist row at a time and tests its SQL condition by running it as a preview. An entry
 * operation opens the row by number, shows the dialog or changes the row directly, and ends with
 * CloseQuery. While the dialog is open, each change of a control goes straight into the dataset
 * row through WriteControls, and ReadControls goes the other way with reading_ set so that the two
 * do not feed each other. Apply writes the controls, runs the preview, posts the row and applies
 * the transaction, in that order, and stops at the first step that fails.
 */
#include "listconfig/tables/TPdgSublist.h"

#include "foundation/data/TVxDataSource.h"
#include "foundation/system/EAbort.h"
#include "listconfig/tables/TPdmSublist.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxSublistCondition.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

constexpr int kPreviewPage = 200;  // preview rows fetched at a time, as the grid scrolls

// True while the row holds values that are not posted yet. Callers use it to decide whether Edit
// must come first and whether there is something to post or cancel.
bool Editing(TVxFBDataSet& rows)
{
    return rows.State() == TVxDataSetState::dsEdit || rows.State() == TVxDataSetState::dsInsert;
}

// Null and empty text look the same to callers, so code that must tell them apart asks the field
// itself.
std::string TextOfField(TVxFBDataSet& rows, const char* field)
{
    auto value = rows.FieldByName(field);
    return value.IsNull() ? std::string() : value.AsString();
}

// Writes a text column, empty as null, putting the row into edit only when
// the value changes.
void SetText(TVxFBDataSet& rows, const char* field, const std::string& text)
{
    // A stored empty string does not count as equal to empty text here: the field is not null, so
    // the code goes on and clears it to null.
    if (TextOfField(rows, field) == text && (!text.empty() || rows.FieldByName(field).IsNull())) return;
    if (!Editing(rows)) rows.Edit();
    VxDataSetChanged(rows);
    if (text.empty())
        rows.FieldByName(field).Clear();
    else
        rows.FieldByName(field).SetAsString(text);
}

QPushButton* MakeButton(const char* name, const char* text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, which would let Enter in the name field
    // press one of them.
    button->setAutoDefault(false);
    return button;
}

}  // namespace

TPdgSublist::TPdgSublist(TPdmSublist& data, QWidget* parent) : TPVxDialog(parent), data_(data)
{
    setObjectName("PdgSublist");
    setWindowTitle(vxui::ToQt(designCaption_));
    setSizeGripEnabled(true);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below
    edName_ = new QLineEdit(this);
    edName_->setObjectName("edName");
    edName_->setMaxLength(30);
    mmCondition_ = new QPlainTextEdit(this);
    mmCondition_->setObjectName("mmCondition");
    cbActive_ = new QCheckBox("Newspaper Active", this);
    cbActive_->setObjectName("cbActive");
    cbShopper_ = new QCheckBox("Shopper Active", this);
    cbShopper_->setObjectName("cbShopper");
    lcbMailEntry_ = new QComboBox(this);
    lcbMailEntry_->setObjectName("lcbMailEntry");
    lcbMailEntry_->installEventFilter(this);
    grdPreview_ = new QTableWidget(this);
    grdPreview_->setObjectName("grdPreview");
    grdPreview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    btnOK_ = MakeButton("actOK", "&OK", this);
    btnCancel_ = MakeButton("actCancel", "&Cancel", this);
    btnApply_ = MakeButton("actApply", "Appl&y", this);

    auto* nameLabel = new QLabel("&Name:", this);
    nameLabel->setBuddy(edName_);
    auto* conditionLabel = new QLabel("&Condition (SQL on the address table):", this);
    conditionLabel->setBuddy(mmCondition_);
    auto* mailEntryLabel = new QLabel("Optional Mail Entry Point:", this);
    mailEntryLabel->setBuddy(lcbMailEntry_);
    mailEntryLabel->setMinimumWidth(mailEntryLabel->sizeHint().width());
    layout->addWidget(nameLabel, 0, 0);
    layout->addWidget(edName_, 0, 1, 1, 3);
    layout->addWidget(cbActive_, 1, 1);
    layout->addWidget(cbShopper_, 1, 2);
    layout->addWidget(mailEntryLabel, 2, 0);
    layout->addWidget(lcbMailEntry_, 2, 1, 1, 3);
    layout->addWidget(conditionLabel, 3, 0, 1, 4);
    layout->addWidget(mmCondition_, 4, 0, 1, 4);
    layout->addWidget(new QLabel("Preview", this), 5, 0);
    layout->addWidget(grdPreview_, 6, 0, 1, 4);
    layout->addWidget(btnOK_, 7, 1);
    layout->addWidget(btnCancel_, 7, 2);
    layout->addWidget(btnApply_, 7, 3);
    // Spare height goes to the condition and the preview at about one to two, because the other
    // rows have no stretch.
    layout->setRowStretch(4, 1);
    layout->setRowStretch(6, 2);

    // Whichever control changed, WriteControls compares all of them with the row. That is
    // harmless, because fields that did not change are left alone.
    QObject::connect(edName_, &QLineEdit::textChanged, this, [this] { WriteControls(); });
    QObject::connect(mmCondition_, &QPlainTextEdit::textChanged, this, [this] { WriteControls(); });
    QObject::connect(cbActive_, &QCheckBox::toggled, this, [this] { WriteControls(); });
    QObject::connect(cbShopper_, &QCheckBox::toggled, this, [this] { WriteControls(); });
    QObject::connect(lcbMailEntry_, &QComboBox::currentIndexChanged, this, [this] { WriteControls(); });
    QObject::connect(btnOK_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(btnCancel_, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    QObject::connect(btnApply_, &QPushButton::clicked, this, [this] { actApplyExecute(); });
    // Reaching the bottom loads another page. The new rows raise the scroll bar's maximum, so the
    // next page waits until the user reaches the new bottom.
    QObject::connect(grdPreview_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= grdPreview_->verticalScrollBar()->maximum()) FillPreviewRows(kPreviewPage);
    });
    events_.SetTransaction(&data_.ibtSublist);
    events_.OnChange = [this](TVxDataEvents&) { ChangeEvent(); };
    SetDesignSize(640, 520);
}

TPdgSublist::~TPdgSublist() = default;

// Finds a button by its object name, such as "actApply", and gives null for any other name.
QPushButton* TPdgSublist::Button(const std::string& name) const
{
    for (QPushButton* b : {btnOK_, btnCancel_, btnApply_})
        if (b->objectName() == vxui::ToQt(name)) return b;
    return nullptr;
}

// ---------------------------------------------------------------- entry operations

void TPdgSublist::OpenSublist(int number)
{
    // The set is closed before its parameter changes, so that opening it runs the query for the
    // new number.
    data_.fdsSublist.Close();
    data_.fdsSublist.ParamByName("SUBLIST_ID").SetAsInteger(number);
    events_.Open();
}

// Returns the new number on OK, and 0 when no number is free or the dialog was not accepted.
int TPdgSublist::AddSublist()
{
    const int number = data_.FirstFreeSublist();
    if (number == 0) {
        vxui::MessageDlg(LimitMessage, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return 0;
    }
    data_.ResetPreviewSQL();
    OpenSublist(number);
    TVxFBDataSet& row = data_.fdsSublist;
    row.Append();
    // The key and the flags are filled in before the dialog opens, since the dialog has no control
    // for the number. The flags get a real value instead of null because ToggleFlag acts only on a
    // row whose SMART_SAMPLE reads "F".
    row.FieldByName("SUBLIST_ID").SetAsInteger(number);
    for (const char* flag : {"ACTIVE_FLAG", "SHOPPER_FLAG", "SAMPLING_FLAG", "SMART_SAMPLE"})
        row.FieldByName(flag).SetAsFlag(false);
    VxDataSetChanged(row);
    RefreshPreview();
    const bool ok = ShowDialog(*this);
    try {
        // An EAbort from closing is swallowed here, so the caller still gets its result.
        events_.CloseQuery();
    } catch (const EAbort&) {
    }
    return ok ? number : 0;
}

// Returns the number given, whether the dialog was accepted or cancelled, so the caller can stay
// on the same sublist.
int TPdgSublist::EditSublist(int number)
{
    data_.ResetPreviewSQL();
    OpenSublist(number);
    RefreshPreview();
    ShowDialog(*this);
    try {
        events_.CloseQuery();
    } catch (const EAbort&) {
    }
    return number;
}

// Returns 0 when the user answers No and also when no row is left after the delete, so 0 alone
// does not tell whether the sublist was removed.
int TPdgSublist::RemoveSublist(int number)
{
    if (vxui::MessageDlg(RemoveQuestion, vxui::MsgDlgType::mtWarning, vxui::mbYes | vxui::mbNo, this) != vxui::mrYes)
        return 0;
    data_.ResetPreviewSQL();
    OpenSublist(number);
    // The routes are found by a code made from the sublist number, and they are deleted even if
    // the sublist row itself turns out to be missing.
    data_.DeleteInsertRoutes(TPdmSublist::RouteCode(number));
    int current = 0;
    if (!data_.fdsSublist.IsEmpty()) {
        data_.fdsSublist.Delete();
        current = data_.fdsSublist.IsEmpty() ? 0 : data_.fdsSublist.FieldByName("SUBLIST_ID").AsInteger();
    }
    VxDataSetChanged(data_.fdsSublist);
    events_.Apply();
    events_.CloseQuery();
    return current;
}

void TPdgSublist::ToggleFlag(int number, const char* field)
{
    // A second toggle that arrives while one is still running is dropped, because both would
    // reopen the same dataset.
    if (busy_) return;
    busy_ = true;
    OpenSublist(number);
    TVxFBDataSet& row = data_.fdsSublist;
    // Smart sample sublists keep their flags; for them the toggle only opens and closes the row.
    if (!row.IsEmpty() && TextOfField(row, "SMART_SAMPLE") == "F") {
        const std::string flag = field;
        if (flag == "SAMPLING_FLAG") {
            // The sublist becomes the only sampling sublist, or none is left.
            const bool wasOff = TextOfField(row, "SAMPLING_FLAG") == "F";
            // The old state has to be read before this call, which clears it. If sublist 7 was
            // off, all are cleared and 7 is then set to "T"; if 7 was on, wasOff is false and the
            // clearing alone is the result.
            data_.ClearSampling();
            // Reads the row again, so that SetText compares with the cleared flag and not with the
            // value loaded earlier.
            row.CloseOpen();
            if (wasOff) SetText(row, field, "T");
            VxDataSetChanged(row);
        } else {
            // Anything but "T" turns into "T", so a null flag is switched on by the first toggle.
            SetText(row, field, TextOfField(row, field) == "T" ? "F" : "T");
        }
        events_.Apply();
    }
    try {
        events_.CloseQuery();
    } catch (const EAbort&) {
    }
    busy_ = false;
}

void TPdgSublist::ToggleSublistActive(int number) { ToggleFlag(number, "ACTIVE_FLAG"); }
void TPdgSublist::ToggleSublistShopper(int number) { ToggleFlag(number, "SHOPPER_FLAG"); }
void TPdgSublist::ToggleSublistSampling(int number) { ToggleFlag(number, "SAMPLING_FLAG"); }

// ---------------------------------------------------------------- dialog

void TPdgSublist::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormShow();
}

// Runs each time the dialog is shown. The mail entries must be filled before ReadControls, which
// selects one of them by its id. For a smart sample sublist the condition and both active flags
// are locked, while the name and mail entry stay editable.
void TPdgSublist::FormShow()
{
    TVxFBDataSet& row = data_.fdsSublist;
    const bool adding = row.State() == TVxDataSetState::dsInsert;
    const bool smart = !row.IsEmpty() && TextOfField(row, "SMART_SAMPLE") == "T";
    FillMailEntries();
    ReadControls();
    mmCondition_->setReadOnly(smart);
    mmCondition_->setEnabled(!smart);
    cbActive_->setEnabled(!smart);
    cbShopper_->setEnabled(!smart);
    setWindowTitle(vxui::ToQt((adding ? "Add " : "Edit ") + designCaption_));
    // Focus goes where work is likely to start: the name for a new sublist, otherwise the
    // condition. A smart sample sublist has its condition disabled, and a disabled control cannot
    // take focus, so OK gets it.
    if (adding)
        edName_->setFocus();
    else if (smart)
        btnOK_->setFocus();
    else
        mmCondition_->setFocus();
    // The size at opening becomes the smallest one, so the user can enlarge the dialog but not
    // shrink it below that.
    setMinimumSize(size());
    ChangeEvent();
}

void TPdgSublist::FillMailEntries()
{
    // Without the blocker, adding the first item would select it and run WriteControls, which
    // would see entry 0 and clear the row's stored mail entry.
    const QSignalBlocker block(lcbMailEntry_);
    lcbMailEntry_->clear();
    // The blank item carries 0, which stands for a null MAIL_ENTRY_ID in both ReadControls and
    // WriteControls.
    lcbMailEntry_->addItem(QString(), 0);
    TVxFBDataSet& points = data_.fdsMailEntry;
    if (!points.Active()) points.Open();
    for (points.First(); !points.Eof(); points.Next())
        lcbMailEntry_->addItem(vxui::ToQt(TextOfField(points, "NAME")),
                               points.FieldByName("MAIL_ENTRY_ID").AsInteger());
}

void TPdgSublist::ReadControls()
{
    TVxFBDataSet& row = data_.fdsSublist;
    if (!row.Active() || row.IsEmpty()) return;
    // Setting the first control emits a change signal. Without this flag WriteControls would then
    // copy the remaining controls, still showing old values, over the row.
    reading_ = true;
    edName_->setText(vxui::ToQt(TextOfField(row, "NAME")));
    mmCondition_->setPlainText(vxui::ToQt(TextOfField(row, "WHERE_CLAUSE")));
    cbActive_->setChecked(TextOfField(row, "ACTIVE_FLAG") == "T");
    cbShopper_->setChecked(TextOfField(row, "SHOPPER_FLAG") == "T");
    const auto entry = row.FieldByName("MAIL_ENTRY_ID");
    const int index = lcbMailEntry_->findData(entry.IsNull() ? 0 : entry.AsInteger());
    // An id that is not in the list gives index -1 and is shown as the blank item.
    lcbMailEntry_->setCurrentIndex(index < 0 ? 0 : index);
    reading_ = false;
}

void TPdgSublist::WriteControls()
{
    TVxFBDataSet& row = data_.fdsSublist;
    // Nothing is written while the controls are being filled or when there is no row to write to.
    if (reading_ || !row.Active() || row.IsEmpty()) return;
    SetText(row, "NAME", vxui::FromQt(edName_->text()));
    SetText(row, "WHERE_CLAUSE", vxui::FromQt(mmCondition_->toPlainText()));
    SetText(row, "ACTIVE_FLAG", cbActive_->isChecked() ? "T" : "F");
    SetText(row, "SHOPPER_FLAG", cbShopper_->isChecked() ? "T" : "F");
    const int entry = lcbMailEntry_->currentData().toInt();
    const auto field = row.FieldByName("MAIL_ENTRY_ID");
    // The field is compared first, with null taken as 0, so that an unchanged choice does not put
    // the row into edit.
    if (entry != (field.IsNull() ? 0 : field.AsInteger())) {
        if (!Editing(row)) row.Edit();
        VxDataSetChanged(row);
        if (entry == 0)
            row.FieldByName("MAIL_ENTRY_ID").Clear();
        else
            row.FieldByName("MAIL_ENTRY_ID").SetAsInteger(entry);
    }
    ChangeEvent();
}

// OK needs a name and a condition that are more than blanks; Apply also needs a pending change.
void TPdgSublist::ChangeEvent()
{
    const bool ok = !edName_->text().trimmed().isEmpty() && !mmCondition_->toPlainText().trimmed().isEmpty();
    btnOK_->setEnabled(ok);
    btnApply_->setEnabled(ok && events_.Modified());
}

// ---------------------------------------------------------------- preview

bool TPdgSublist::RefreshPreview()
{
    TVxFBDataSet& preview = data_.fdsPreview;
    preview.Close();
    grdPreview_->clear();
    grdPreview_->setRowCount(0);
    grdPreview_->setColumnCount(0);
    // The condition is taken from the memo, so what gets tested is the text as it stands on
    // screen.
    const std::string condition = vxui::FromQt(mmCondition_->toPlainText());
    const bool marker = IsSimpleSampleCondition(condition);
    std::string statement = TPdmSublist::DefaultPreviewSQL;
    // For example, the condition ADDRESS_ID < 100 becomes SELECT * FROM TBL_ADDRESS WHERE
    // ADDRESS_ID < 100 ORDER BY ADDRESS_ID. An empty condition or a simple sample one is not put
    // into SQL and keeps the default statement.
    if (!marker && !condition.empty()) statement = "SELECT * FROM TBL_ADDRESS WHERE " + condition + " ORDER BY ADDRESS_ID";
    try {
        if (!condition.empty()) {
            // The rules are checked before the statement reaches the database. A refusal is
            // thrown, so it takes the same path as a database error: message, failed flag, default
            // preview.
            const std::string fault = SublistConditionFault(condition);
            if (!fault.empty()) throw EVxSublistCondition(fault);
        }
        preview.SelectSQL = statement;
        preview.Open();
        previewFailed_ = false;
    } catch (const std::exception& e) {
        if (preview.Active()) preview.Close();
        vxui::MessageDlg(std::string(e.what()) + "\r\n\n" + statement, vxui::MsgDlgType::mtError, vxui::mbCancel, this);
        previewFailed_ = true;
        // The default statement gives the grid something to show after a failure. The failed flag
        // stays set, so the method still returns false although this second open works.
        data_.ResetPreviewSQL();
        preview.Open();
    }
    QStringList titles;
    for (int c = 0; c < preview.FieldCount(); ++c) titles << vxui::ToQt(preview.Column(c).Name);
    grdPreview_->setColumnCount(preview.FieldCount());
    grdPreview_->setHorizontalHeaderLabels(titles);
    preview.First();
    FillPreviewRows(kPreviewPage);
    return !previewFailed_;
}

// Continues from the dataset's current position, where the page before it stopped. Code that moves
// the preview's cursor between two pages would make rows repeat or go missing.
void TPdgSublist::FillPreviewRows(int count)
{
    TVxFBDataSet& preview = data_.fdsPreview;
    if (!preview.Active()) return;
    for (int n = 0; n < count && !preview.Eof(); ++n, preview.Next()) {
        const int row = grdPreview_->rowCount();
        grdPreview_->insertRow(row);
        for (int c = 0; c < preview.FieldCount(); ++c) {
            auto field = preview.Fields(c);
            grdPreview_->setItem(row, c, new QTableWidgetItem(vxui::ToQt(field.IsNull() ? std::string() : field.AsString())));
        }
    }
}

// ---------------------------------------------------------------- actions

bool TPdgSublist::actApplyExecute()
{
    WriteControls();
    const int number = data_.fdsSublist.FieldByName("SUBLIST_ID").AsInteger();
    // A failed preview ends the apply before anything is posted, so a bad condition stays an
    // unposted edit that the user can correct.
    if (!RefreshPreview()) return false;
    if (Editing(data_.fdsSublist)) {
        try {
            data_.fdsSublist.Post();
        } catch (const std::exception& e) {
            vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
            return false;
        }
    }
    if (!events_.Apply()) return false;
    // Finds the sublist again by the number noted at the start, so that the dialog goes on with
    // the same row after the apply.
    data_.fdsSublist.Locate("SUBLIST_ID", TVxFBValue::FromInt(number));
    ChangeEvent();
    return true;
}

void TPdgSublist::actOKExecute()
{
    if (!btnOK_->isEnabled()) return;
    if (actApplyExecute() && !previewFailed_) accept();
}

void TPdgSublist::actCancelExecute() { reject(); }

void TPdgSublist::done(int result)
{
    // Closing discards unsaved changes without a question; a failed preview
    // keeps the dialog open only while nothing is pending.
    if (result != QDialog::Accepted) {
        if (events_.Modified() || Editing(data_.fdsSublist)) {
            // The unposted row is cancelled first, then the changes already posted in the
            // transaction.
            if (Editing(data_.fdsSublist)) data_.fdsSublist.Cancel();
            events_.Cancel();
        }
    }
    TPVxDialog::done(result);
}
