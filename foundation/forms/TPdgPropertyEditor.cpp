// The Properties Editor: filling the grid from the schema, searching,
// moving through the rows from the search field, and editing one key.
#include "foundation/forms/TPdgPropertyEditor.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>
#include <utility>

#include "foundation/config/TvxProperty.h"
#include "foundation/text/VxStrUtil.h"
#include "foundation/config/utConfig.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

namespace {

// Together 726 pixels, which leaves 58 of the grid's 784 for its frame and a scroll bar.
constexpr int kColumnWidths[4] = {504, 67, 138, 17};

std::string Upper(std::string text)
{
    // toupper is undefined for negative values, which a plain char may hold, hence the cast.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// "List.PostalSort" gives "List". Without a dot, find returns npos and the whole path is the
// segment.
std::string FirstSegment(const std::string& path) { return path.substr(0, path.find('.')); }

// The parsed schema, freed with the object.
class SchemaDocument {
public:
    explicit SchemaDocument(const std::string& file)
    {
        // The parser may not use the network and prints no messages of its own; a failure shows as
        // a null document.
        doc_ = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
        if (!doc_) throw EVxException("The schema file " + file + " cannot be read.");
        const xmlNode* root = xmlDocGetRootElement(doc_);
        if (!root || std::strcmp(reinterpret_cast<const char*>(root->name), "config") != 0)
            throw EVxException("File " + file + " is not an vxConfig XML file.");
    }
    ~SchemaDocument() { xmlFreeDoc(doc_); }
    // A copy would free the same document a second time.
    SchemaDocument(const SchemaDocument&) = delete;
    SchemaDocument& operator=(const SchemaDocument&) = delete;
    // The nodes belong to the document and may be used no longer than this object lives.
    const xmlNode* Root() const { return xmlDocGetRootElement(doc_); }

private:
    xmlDoc* doc_ = nullptr;
};

QAction* NamedAction(QWidget* owner, const char* name, const char* caption)
{
    auto* action = new QAction(QString::fromLatin1(caption), owner);
    action->setObjectName(name);
    return action;
}

QPushButton* ActionButton(QWidget* parent, const char* name, QAction* action, int x, int y)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    // Keeps Enter with the button made the default, wherever the focus is.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    return button;
}

// Runs a handler the user started; a failure becomes an error box.
template <class Handler>
void Reported(QWidget* owner, Handler handler)
{
    // The slots run their handlers through here because an exception must not travel on into Qt's
    // event loop.
    try {
        handler();
    } catch (const std::exception& e) {
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, owner);
    }
}

}  // namespace

// The three switches of the access table, read through the program's tree
// once per fill and only when a key needs them.
struct TPdgPropertyEditor::AccessFlags {
    std::optional<bool> periodicalPallets, standardPallets, monthDay;

    static bool Read(std::optional<bool>& flag, const TConfigType& key)
    {
        // An empty optional means not read yet. A switch that is off holds false, so it is not
        // read a second time either.
        if (!flag) flag = ConfigTree && key.GetAsBoolean();
        return *flag;
    }
};

TPdgPropertyEditor::TPdgPropertyEditor(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgPropertyEditor");
    setWindowTitle(QStringLiteral("Properties Editor"));
    SetDesignSize(960, 480);
    // The pane shows the selected key's explanation, never hover help.
    HelpLocked = true;

    actOK = NamedAction(this, "actOK", "&Close");
    actEdit = NamedAction(this, "actEdit", "&Edit");
    actFilter = NamedAction(this, "actFilter", "&Search");
    actReset = NamedAction(this, "actReset", "&Reset");
    connect(actOK, &QAction::triggered, this, [this] { actOKExecute(); });
    connect(actEdit, &QAction::triggered, this, [this] { Reported(this, [this] { actEditExecute(); }); });
    connect(actFilter, &QAction::triggered, this, [this] { Reported(this, [this] { actFilterExecute(); }); });
    connect(actReset, &QAction::triggered, this, [this] { Reported(this, [this] { actResetExecute(); }); });

    auto* lblFind = new QLabel(QStringLiteral("Find:"), this);
    lblFind->setObjectName("lblFind");
    lblFind->setGeometry(8, 12, 40, 17);
    teQuery = new QLineEdit(this);
    teQuery->setObjectName("teQuery");
    teQuery->setGeometry(50, 8, 566, 21);
    // The filter sees the field's key and focus events before the field itself does, which lets
    // the arrows move the grid's selection while the user types.
    teQuery->installEventFilter(this);
    connect(teQuery, &QLineEdit::textChanged, this, [this] { Reported(this, [this] { teQueryChange(); }); });
    btnFilter = ActionButton(this, "btnFilter", actFilter, 624, 6);
    btnReset = ActionButton(this, "btnReset", actReset, 706, 6);

    props = new QTableWidget(0, 4, this);
    props->setObjectName("props");
    props->setGeometry(8, 36, 784, 376);
    props->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Type"), QStringLiteral("Value"), {}});
    for (int c = 0; c < 4; ++c) props->setColumnWidth(c, kColumnWidths[c]);
    props->verticalHeader()->setVisible(false);
    props->verticalHeader()->setDefaultSectionSize(20);
    props->setSelectionBehavior(QAbstractItemView::SelectRows);
    props->setSelectionMode(QAbstractItemView::SingleSelection);
    props->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(props, &QTableWidget::cellDoubleClicked, this, [this] { Reported(this, [this] { propsDblClick(); }); });
    // Qt counts rows from 0, this class from 1. When no cell is current Qt reports -1, which
    // becomes 0, a row that RowProperty answers with null.
    connect(props, &QTableWidget::currentCellChanged, this, [this](int row) { propsSelectCell(row + 1); });

    auto* lblNote = new QLabel(QStringLiteral("« in the last column indicates that the value has been changed from the default"), this);
    lblNote->setObjectName("lblNote");
    lblNote->setGeometry(8, 420, 600, 17);
    btnEdit = ActionButton(this, "btnEdit", actEdit, 636, 416);
    // Enter edits the selected key, except while the search field has the focus.
    btnEdit->setDefault(true);
    btnOK = ActionButton(this, "btnOK", actOK, 718, 416);

    tmrKeyPause = new QTimer(this);
    tmrKeyPause->setObjectName("tmrKeyPause");
    // In milliseconds. A search starts after a pause of this length, not at every keystroke.
    tmrKeyPause->setInterval(175);
    connect(tmrKeyPause, &QTimer::timeout, this, [this] { Reported(this, [this] { tmrKeyPauseTimer(); }); });

    // One editor serves all edits. It is a child of this dialog and also owned by editProperty_;
    // the member is destroyed first, which takes it out of the child list, so it is not deleted
    // twice.
    editProperty_ = std::make_unique<TPdgEditProperty>(this);
}

// Destroying the unique_ptrs in rows_ needs the complete TvxProperty, which this source includes.
TPdgPropertyEditor::~TPdgPropertyEditor() = default;

// ---- the grid ----------------------------------------------------------------

int TPdgPropertyEditor::KeyRowCount() const { return static_cast<int>(rows_.size()); }

// Counts from 1; 0 means that no row is current.
int TPdgPropertyEditor::CurrentRow() const
{
    const int row = props->currentRow();
    return row < 0 ? 0 : row + 1;
}

void TPdgPropertyEditor::SelectRow(int row)
{
    // A row out of range is ignored, so callers may pass 0 or a row that has since gone.
    if (row >= 1 && row <= KeyRowCount()) props->setCurrentCell(row - 1, 0);
}

std::string TPdgPropertyEditor::Cell(int column, int row) const
{
    if (row < 1 || row > KeyRowCount()) return {};
    const QTableWidgetItem* item = props->item(row - 1, column);
    return item ? vxui::FromQt(item->text()) : std::string();
}

// Compares the full path with its case and returns 0 if the key is not listed, for instance
// because the search left it out.
int TPdgPropertyEditor::RowOf(const std::string& path) const
{
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->Path == path) return static_cast<int>(i) + 1;
    }
    return 0;
}

TvxProperty* TPdgPropertyEditor::RowProperty(int row) const
{
    return row >= 1 && row <= KeyRowCount() ? rows_[row - 1].get() : nullptr;
}

// Grid and rows_ are emptied together: grid row n, counted from 1, belongs to rows_[n - 1].
// Pointers obtained from RowProperty end here.
void TPdgPropertyEditor::ClearRows()
{
    props->setRowCount(0);
    rows_.clear();
}

void TPdgPropertyEditor::AddRow(std::unique_ptr<TvxProperty> property)
{
    // Read before the grid grows: an exception here leaves no grid row without its property.
    const TVxVariant value = property->GetValue();
    const std::string text = property->ShownText(value);
    std::string marker;
    if (property->Calculated)
        marker = "+";
    else
        marker = TvxProperty::SameValue(value, property->DefaultValue) ? " " : " «";
    const int row = props->rowCount();
    props->insertRow(row);
    // The same text that Matches searches, so a hit can be seen in the first column.
    const std::string shown = UserMode ? property->Title : property->Path;
    const std::string cells[4] = {shown, property->TypeName, text, marker};
    for (int c = 0; c < 4; ++c) props->setItem(row, c, new QTableWidgetItem(vxui::ToQt(cells[c])));
    // Moved last, because the cells above still read from the property.
    rows_.push_back(std::move(property));
}

bool TPdgPropertyEditor::Listed(const TvxProperty& property, AccessFlags& flags) const
{
    if (property.TypeName.empty()) return false;
    const std::string group = FirstSegment(property.Path);
    // Excluding "List" hides "List" itself and the keys below it, whatever the case of the name.
    for (const std::string& excluded : ExcludedGroups) {
        if (strcasecmp(excluded.c_str(), group.c_str()) == 0) return false;
    }
    // Outside user mode the access number plays no part.
    if (!UserMode) return true;
    // Four numbers always admit the key, 3 to 5 depend on a switch in the configuration, and the
    // rest hide it.
    switch (property.Access) {
    case 1: case 2: case 6: case 7: return true;
    case 3: return AccessFlags::Read(flags.periodicalPallets, ConfigTree->List.PostalSort.Periodical.Pallet.Enabled);
    case 4: return AccessFlags::Read(flags.standardPallets, ConfigTree->List.PostalSort.Standard.Pallet.Enabled);
    case 5: return AccessFlags::Read(flags.monthDay, ConfigTree->User.EarnedIncome.EnableMonthDay);
    default: return false;
    }
}

// The query must arrive in upper case, as FillGrid prepares it; only the property's side is
// converted here.
bool TPdgPropertyEditor::Matches(const TvxProperty& property, const std::string& query) const
{
    if (query.empty()) return true;
    return Upper(UserMode ? property.Title : property.Path).find(query) != std::string::npos;
}

void TPdgPropertyEditor::FillGrid(int selectRow)
{
    // Cleared before the schema is read, so a schema that cannot be read leaves an empty grid, not
    // an outdated one.
    ClearRows();
    const SchemaDocument schema(SchemaFile);
    const std::string query = Upper(Trim(vxui::FromQt(teQuery->text())));
    AccessFlags flags;
    // Keys nest in keys; only `key` elements are walked.
    auto walk = [&](auto& self, const xmlNode* node, const std::string& prefix) -> void {
        // Skips the text nodes between elements as well as other elements, together with what they
        // contain.
        if (node->type != XML_ELEMENT_NODE || std::strcmp(reinterpret_cast<const char*>(node->name), "key") != 0)
            return;
        auto property = std::make_unique<TvxProperty>(node, Config, prefix);
        // A key without a name ends its branch; its children are not visited.
        if (property->Name.empty()) return;
        // Copied now because AddRow may take the property, while the children still need the path
        // as their prefix.
        const std::string path = property->Path;
        if (Listed(*property, flags) && Matches(*property, query)) AddRow(std::move(property));
        // Children are visited even if their parent is not listed, so a search can find a nested
        // key by itself.
        for (const xmlNode* child = node->children; child; child = child->next) self(self, child, path);
    };
    for (const xmlNode* child = schema.Root()->children; child; child = child->next) walk(walk, child, "");

    actEdit->setEnabled(KeyRowCount() > 0);
    btnEdit->setEnabled(actEdit->isEnabled());
    if (KeyRowCount() > 0) {
        if (props->currentRow() < 0) props->setCurrentCell(0, 0);
        // Called directly too, so that the pane shows the right explanation even when the current
        // cell did not change and no signal came.
        propsSelectCell(CurrentRow());
    }
    // Comes after the fallback to the first row; if the list has become shorter than selectRow,
    // the selection stays where it is.
    if (selectRow > 0) SelectRow(selectRow);
}

// The 20 is the section height set in the constructor and must change with it. A viewport 350 high
// gives 17 rows; the result is at least 1.
int TPdgPropertyEditor::VisibleRows() const { return std::max(1, props->viewport()->height() / 20); }

// ---- showing and closing -----------------------------------------------------

void TPdgPropertyEditor::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    try {
        FormShow();
    } catch (const std::exception& e) {
        // Nothing to list: the dialog closes again and its caller hears why.
        if (modal_)
            showFailure_ = std::current_exception();
        else
            vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
        // Queued, since the dialog is still in the middle of being shown.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
    }
}

// Runs the dialog and passes a failure of FormShow to the caller. The exception is kept in
// showFailure_ and thrown again after exec returns, so it does not cross Qt's event loop.
int TPdgPropertyEditor::ShowModal()
{
    showFailure_ = nullptr;
    modal_ = true;
    const int result = exec();
    modal_ = false;
    // exchange empties the member before the throw, so no old failure is left behind.
    if (showFailure_) std::rethrow_exception(std::exchange(showFailure_, nullptr));
    return result;
}

void TPdgPropertyEditor::hideEvent(QHideEvent* event)
{
    TPVxDialog::hideEvent(event);
    FormHide();
}

void TPdgPropertyEditor::FormShow()
{
    shown_ = false;
    // Clearing the field emits textChanged; the flag keeps teQueryChange from starting a search
    // for it.
    resetting_ = true;
    teQuery->clear();
    resetting_ = false;
    rememberedHelp_ = TPdgEditProperty::PinQuickHelp(*this);
    // The base lets go of its controls' keys at every close; the search
    // field's own handling comes back with each showing.
    teQuery->installEventFilter(this);
    FillGrid();
    teQuery->setFocus();
    // Set last, so teQueryChange stays idle until the grid is filled.
    shown_ = true;
}

void TPdgPropertyEditor::FormHide()
{
    shown_ = false;
    // A search still waiting would otherwise fill the grid of a hidden dialog.
    tmrKeyPause->stop();
    ClearRows();
    // The exclusions hold for one showing; the caller sets them again before the next.
    ExcludedGroups.clear();
}

void TPdgPropertyEditor::FormClose()
{
    TPVxDialog::FormClose();
    TPdgEditProperty::UnpinQuickHelp(*this, rememberedHelp_);
}

void TPdgPropertyEditor::actOKExecute() { done(vxui::mrOk); }

// ---- searching ---------------------------------------------------------------

void TPdgPropertyEditor::actFilterExecute() { FillGrid(); }

void TPdgPropertyEditor::actResetExecute()
{
    // The grid is refilled directly below, so the delayed search is held back here.
    resetting_ = true;
    teQuery->clear();
    resetting_ = false;
    FillGrid();
}

void TPdgPropertyEditor::teQueryChange()
{
    if (resetting_ || !shown_ || !ConfigTree) return;
    // Starting a running timer begins its interval anew, so fast typing keeps putting the search
    // off.
    if (ConfigTree->User.AutoSearch.GetAsBoolean()) tmrKeyPause->start();
}

void TPdgPropertyEditor::tmrKeyPauseTimer()
{
    // The timer repeats by itself; without the stop it would search again every 175 milliseconds.
    tmrKeyPause->stop();
    if (!teQuery->text().isEmpty())
        actFilterExecute();
    else
        actResetExecute();
}

// Gives up the default button so that Enter in the search field searches and does not open the
// editor; teQueryExit puts it back.
void TPdgPropertyEditor::teQueryEnter() { btnEdit->setDefault(false); }

void TPdgPropertyEditor::teQueryExit() { btnEdit->setDefault(true); }

// Sets key to 0 once Enter has been dealt with, which tells eventFilter to keep the event from the
// field. The keys that move the selection leave it unchanged.
void TPdgPropertyEditor::teQueryKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The keypad modifier is not among these, so Enter on the number pad passes.
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        actFilterExecute();
        key = 0;
        return;
    }
    const int last = KeyRowCount();
    if (last < 1) return;
    const int current = CurrentRow();
    switch (key) {
    // A page overlaps by one row: with 17 visible rows, row 30 goes up to 14 and down to 46, held
    // within the first and last row.
    case Qt::Key_PageUp: SelectRow(std::max(1, current - VisibleRows() + 1)); break;
    case Qt::Key_PageDown: SelectRow(std::min(last, current + VisibleRows() - 1)); break;
    case Qt::Key_Home: SelectRow(1); break;
    case Qt::Key_End: SelectRow(last); break;
    case Qt::Key_Up: if (current > 1) SelectRow(current - 1); break;
    case Qt::Key_Down: if (current < last) SelectRow(current + 1); break;
    default: break;
    }
}

bool TPdgPropertyEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == teQuery) {
        switch (event->type()) {
        case QEvent::FocusIn: teQueryEnter(); break;
        case QEvent::FocusOut: teQueryExit(); break;
        case QEvent::KeyPress: {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            int key = keyEvent->key();
            // key is captured by reference, so the handler's change to it is seen below.
            Reported(this, [&] { teQueryKeyDown(key, keyEvent->modifiers()); });
            if (key == 0) return true;
            break;
        }
        default: break;
        }
    }
    return TPVxDialog::eventFilter(watched, event);
}

// ---- editing -----------------------------------------------------------------

void TPdgPropertyEditor::propsSelectCell(int row)
{
    // A row without a property leaves the pane's text as it was.
    if (const TvxProperty* property = RowProperty(row)) TPdgEditProperty::SetPaneText(*this, property->Explanation);
}

void TPdgPropertyEditor::propsDblClick() { actEditExecute(); }

void TPdgPropertyEditor::actEditExecute()
{
    const int row = CurrentRow();
    TvxProperty* property = row >= 1 && row <= KeyRowCount() ? rows_[row - 1].get() : nullptr;
    if (!property) return;
    // Calculated and obsolete keys are listed but cannot be edited; the user is told why.
    if (property->Calculated) {
        vxui::MessageDlg(kCalculatedNotEditable, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        return;
    }
    if (property->Obsolete) {
        vxui::MessageDlg(kObsoleteNotEditable, vxui::MsgDlgType::mtInformation, vxui::mbOK, this);
        return;
    }
    TPdgEditProperty& editor = *editProperty_;
    // Set before exec, because the editor fills its controls from the property when it is shown.
    editor.Property = property;
    vxui::CenterOn(&editor, nullptr);
    const int result = editor.exec();
    // Let go of at once, since the refill below destroys the property the pointer refers to.
    editor.Property = nullptr;
    if (result != vxui::mrOk) return;
    props->item(row - 1, 2)->setText(vxui::ToQt(property->ShownText(property->GetValue())));
    // The whole grid is filled anew because a changed value can alter the markers and, through the
    // access switches, which keys are listed. The property must not be used after this call.
    FillGrid(row);
}
