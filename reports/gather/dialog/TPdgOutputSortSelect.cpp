/*
 * Runs the modal dialog in which the user edits seven sort fields and eight select rows, kept as
 * symbol codes in ReportImage. Execute loops over Prepare and exec. Prepare clears the controls,
 * fills the field lists from the symbol table and then picks the items matching the stored codes,
 * so the lists must stand before the codes are loaded. Continue goes the other way: StoreChoices
 * turns the item texts back into codes and writes them to the image. One combo array serves both
 * groups, places 0 to 7 for the select fields and 8 to 14 for the sort fields.
 */
#include "reports/gather/dialog/TPdgOutputSortSelect.h"

#include "foundation/config/utConfig.h"
#include "platform/ui/MessageBox.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/engine/values/ReportText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {

using namespace ReportImageOffsets;

// FillFieldLists walks the symbol positions from 1 up to and including this one.
constexpr int kListedSymbols = 752;
constexpr int kRows = 8;
// A dialog result of its own beside QDialog's Rejected (0) and Accepted (1); Execute takes it as
// the order to prepare and show the dialog again.
constexpr int kShowAgain = 2;

// Looked up by symbol kind less one, so the order of the names is fixed by the kind numbers.
const char* const kGroups[35] = {"AdrLst", "Cfg",   "Gif",   "AlAdr", "Extr1", "Extr2", "Adr",   "Dist",  "Cdra",
                                 "CdraSt", "Rt",    "PrntFlRf", "RprtLF", "Mssg", "STF", "LCFG",  "ClrF",  "InsF",
                                 "IEF",    "Mu",    "RPF",   "DOF",   "STDFF", "M",     "SFR",   "SPR",   "SF3R",
                                 "SFCR2",  "PSHF",  "SFCR3", "AZCPR", "Extr4", "SL2L",  "Extr6", "InCmTr"};

// A kind outside 1 to 35 is shown as kind 24, "M", which keeps the index inside the table.
std::string GroupOf(int kind) { return kGroups[(kind >= 1 && kind <= 35 ? kind : 24) - 1]; }

// Only kinds 4, 9 and 10 are split further, by the first letters of the name in upper case. A kind
// 9 name starting with "Cfa" gives "Dlr."; a name that fits no prefix gives an empty text and so
// adds no second part.
std::string SubGroupOf(const std::string& name, int kind)
{
    const std::string upper = Upper(name);
    const std::pair<const char*, const char*> subs4[] = {{"AXFA", "AltAdr"}, {"AXFP", "Pym"}, {"AXFM", "Mem"}, {"AXFB", "BlAdr"}};
    const std::pair<const char*, const char*> subs9[] = {{"CFR", "Rck"}, {"CFA", "Dlr"}, {"CFD", "DlRt"}, {"CFC", "Cntr"}};
    const std::pair<const char*, const char*> subs10[] = {{"CSR", "RckS"}, {"CSA", "DlrS"}, {"CSD", "DlRtS"}, {"CSC", "CntrS"}};
    const auto find = [&](const auto& table) -> std::string {
        for (const auto& [prefix, group] : table)
            if (upper.rfind(prefix, 0) == 0)
                return std::string(group) + ".";
        return "";
    };
    return kind == 4 ? find(subs4) : kind == 9 ? find(subs9) : kind == 10 ? find(subs10) : "";
}

// A missing config tree or a failing read counts as "off", so the dialog opens in either case.
bool ShowAllSetting()
{
    try {
        return ConfigTree && ConfigTree->List.Print.ShowAll.GetAsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

// A failed write is swallowed: the user's Continue or Cancel still stands when the setting can't
// be kept.
void StoreShowAllSetting(bool value)
{
    try {
        if (ConfigTree)
            ConfigTree->List.Print.ShowAll.SetAsBoolean(value);
    } catch (const std::exception&) {
    }
}

// Signals are blocked so that nothing listening to the box sees it empty or half filled. Index 0
// is the blank item that FillFieldLists puts first, so a refilled box starts with no choice.
void SetItems(QComboBox* box, const QStringList& items)
{
    box->blockSignals(true);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(0);
    box->blockSignals(false);
}

// Low byte first, two bytes a code: 0x0123 is appended as 23 01.
void AddCode(std::string& bytes, TSymbolCode code)
{
    bytes += static_cast<char>(code & 0xFF);
    bytes += static_cast<char>(code >> 8);
}

std::string Text(const QComboBox* box) { return TrimBlanks(box->currentText().toStdString()); }

}  // namespace

TPdgOutputSortSelect::TPdgOutputSortSelect(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgOutputSortSelect");
    setWindowTitle("Sort Select - ");
    auto* layout = new QVBoxLayout;
    gbSort = new QGroupBox("Sort", this);
    gbSort->setObjectName("gbSort");
    auto* sortLayout = new QVBoxLayout(gbSort);
    gbSelect = new QGroupBox("Select", this);
    gbSelect->setObjectName("gbSelect");
    auto* selectLayout = new QGridLayout(gbSelect);
    // All fifteen boxes are made before any is laid out, because SortBox(n) reaches into places 8
    // to 14 while the select rows take 0 to 7.
    for (int i = 0; i < 15; ++i) {
        ComboBox[static_cast<std::size_t>(i)] = new QComboBox(this);
        ComboBox[static_cast<std::size_t>(i)]->setObjectName(QString("ComboBox%1").arg(i + 1));
    }
    for (int n = 1; n <= 7; ++n)
        sortLayout->addWidget(SortBox(n));
    for (int n = 0; n < kRows; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        cb_condition[i] = new QComboBox(this);
        cb_condition[i]->setObjectName(QString("cb_condition%1").arg(n + 1));
        // These texts are more than labels: StoreChoices looks up the stored code by the text, and
        // SelectMatchingItem finds the item again by the symbol's name.
        cb_condition[i]->addItems({"=", "<>", "<", ">", "<=", "=>"});
        ed_select[i] = new QLineEdit(this);
        ed_select[i]->setObjectName(QString("ed_select%1").arg(2 * (n + 1)));
        cb_AndOrEnd[i] = new QComboBox(this);
        cb_AndOrEnd[i]->setObjectName(QString("cb_AndOrEnd%1").arg(n + 1));
        cb_AndOrEnd[i]->addItems({"", "End", "And", "Or", n == 0 ? "Eog" : "EOG"});
        ComboBox[i]->setMinimumContentsLength(18);
        // The width follows the 18 characters set above and not the longest field item, so a long
        // list doesn't stretch the grid.
        ComboBox[i]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        selectLayout->addWidget(ComboBox[i], n, 0);
        selectLayout->addWidget(cb_condition[i], n, 1);
        selectLayout->addWidget(ed_select[i], n, 2);
        selectLayout->addWidget(cb_AndOrEnd[i], n, 3);
    }
    CB_ShowAll = new QCheckBox("Show All", this);
    CB_ShowAll->setObjectName("CB_ShowAll");
    Button1 = new QPushButton("Reset", this);
    Button1->setObjectName("Button1");
    bttn_continue = new QPushButton("Continue", this);
    bttn_continue->setObjectName("bttn_continue");
    bbtn_cancel = new QPushButton("Cancel", this);
    bbtn_cancel->setObjectName("bbtn_cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CB_ShowAll);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(bttn_continue);
    buttons->addWidget(bbtn_cancel);
    layout->addWidget(gbSort);
    layout->addWidget(gbSelect);
    layout->addLayout(buttons);
    auto* host = new QWidget(this);
    host->setLayout(layout);
    // Left of the quick-help pane, above its "Show Quick Help" box.
    host->setGeometry(8, 8, 620, 555);
    SetDesignSize(800, 600);

    connect(bttn_continue, &QPushButton::clicked, this, [this] { bttn_continueClick(); });
    connect(bbtn_cancel, &QPushButton::clicked, this, [this] { bbtn_cancelClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // Qt sends clicked for the user's click but not for setChecked, so Prepare has to call
    // FillFieldLists itself after it sets the box.
    connect(CB_ShowAll, &QCheckBox::clicked, this, [this] { CB_ShowAllMouseUp(); });
}

// The braced name is the part the code finds a symbol by; the text before it is for the reader and
// for the sort order of the list. A kind 9 symbol "Cfa1" with the caption "Name" reads "Name
// {Cfa1}", and with Show All "Cdra.Dlr.Name   {Cfa1}".
std::string TPdgOutputSortSelect::FieldItemText(const ReportSymbol& symbol, bool showAll)
{
    std::string text;
    if (showAll)
        text = GroupOf(symbol.Kind) + "." + SubGroupOf(symbol.Name, symbol.Kind);
    // Without a caption the column name stands in, marked by a period after the closing brace,
    // where it doesn't disturb the match on the braces.
    if (*symbol.Caption)
        return text + symbol.Caption + "   {" + symbol.Name + "}";
    return text + symbol.Column + "   {" + symbol.Name + "}.";
}

void TPdgOutputSortSelect::ClearControls()
{
    // Before the first fill the boxes hold no items, and -1 is then the only index that fits.
    for (QComboBox* box : ComboBox)
        box->setCurrentIndex(box->count() ? 0 : -1);
    for (int n = 0; n < kRows; ++n) {
        ed_select[static_cast<std::size_t>(n)]->clear();
        cb_condition[static_cast<std::size_t>(n)]->setCurrentIndex(0);
        cb_AndOrEnd[static_cast<std::size_t>(n)]->setCurrentIndex(0);
    }
}

void TPdgOutputSortSelect::Prepare(TReportExecute& engine, const std::string& reportName, bool sortAllowed,
                                   bool selectAllowed)
{
    // Only the pointer is kept, for the page keys, so the engine must outlive the dialog's use of
    // it.
    engine_ = &engine;
    sortAllowed_ = sortAllowed;
    selectAllowed_ = selectAllowed;
    ClearControls();
    gbSort->setVisible(sortAllowed);
    gbSelect->setVisible(selectAllowed);
    std::string caption = windowTitle().toStdString();
    // Cuts after the first hyphen, which drops the report name of an earlier showing: "Sort Select
    // - Old" becomes "Sort Select -" before the new name is added.
    caption = caption.substr(0, caption.find('-') + 1);
    setWindowTitle(QString::fromStdString(TrimBlanks(caption + " " + reportName)));
    // Each showing starts at 'N'; only Page Up changes it to 'P'.
    engine.RunStepMark = 'N';
    CB_ShowAll->setChecked(ShowAllSetting());
    FillFieldLists();
}

bool TPdgOutputSortSelect::Execute(TReportExecute& engine, const std::string& reportName, bool sortAllowed,
                                   bool selectAllowed)
{
    // Accepted and Rejected end the loop and keep the Show All setting. Any other result goes back
    // to Prepare, which reloads the controls from ReportImage and the check box from the stored
    // setting.
    for (;;) {
        Prepare(engine, reportName, sortAllowed, selectAllowed);
        const int answer = exec();
        if (answer == QDialog::Accepted || answer == QDialog::Rejected) {
            StoreShowAllSetting(CB_ShowAll->isChecked());
            return answer == QDialog::Accepted;
        }
    }
}

// Also runs when Show All is clicked. The boxes are then refilled and loaded from ReportImage, so
// choices not yet stored by Continue are replaced by those in the image.
void TPdgOutputSortSelect::FillFieldLists()
{
    const bool showAll = CB_ShowAll->isChecked();
    std::vector<std::string> sortItems, selectItems;
    for (int position = 1; position <= kListedSymbols; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        const std::string name = symbol.Name;
        if (!symbol.Offered) {
            // Symbols that aren't offered join the list only under Show All, and then only from
            // these name families and with a column to read. The prefixes are compared with case.
            const bool family = name.rfind("Ax", 0) == 0 || name.rfind("Af", 0) == 0 || name.rfind("Cf", 0) == 0 ||
                                name.rfind("Cs", 0) == 0 || name == "Rmf61";
            if (!showAll || !family || !*symbol.Column)
                continue;
        }
        const std::string item = FieldItemText(symbol, showAll);
        if (symbol.Sortable)
            sortItems.push_back(item);
        if (symbol.Selectable)
            selectItems.push_back(item);
    }
    const auto list = [](std::vector<std::string>& items) {
        // Sorts by the whole item text, so under Show All the items come grouped by their prefix.
        // The blank item goes in front afterwards and keeps index 0.
        std::sort(items.begin(), items.end());
        QStringList result {""};
        for (const std::string& item : items)
            result << QString::fromStdString(item);
        return result;
    };
    const QStringList sorts = list(sortItems), selects = list(selectItems);
    for (int n = 1; n <= 7; ++n)
        SetItems(SortBox(n), sorts);
    for (int n = 0; n < kRows; ++n)
        SetItems(ComboBox[static_cast<std::size_t>(n)], selects);
    // Must come before LoadUserSelect, which returns at the first row without a field and leaves
    // the later rows as it finds them.
    for (int n = 0; n < kRows; ++n) {
        ed_select[static_cast<std::size_t>(n)]->clear();
        cb_condition[static_cast<std::size_t>(n)]->setCurrentIndex(0);
        cb_AndOrEnd[static_cast<std::size_t>(n)]->setCurrentIndex(0);
    }
    if (sortAllowed_)
        LoadSortSlots();
    if (selectAllowed_)
        LoadUserSelect();
}

void TPdgOutputSortSelect::LoadSortSlots()
{
    const TSymbolCode first = ReadCode(ReportImage, SortField(1));
    SelectMatchingItem(first, SortBox(1));
    // Such a first code orders the report by itself: the other slots are not loaded and the sort
    // boxes take no focus. The policy is set in both cases, since the same dialog can be prepared
    // again for another report.
    const bool routine = SymbolKind(first) == kKindSort || first == FindReportSymbolCode("Af54");
    for (int n = 1; n <= 7; ++n)
        SortBox(n)->setFocusPolicy(routine ? Qt::NoFocus : Qt::StrongFocus);
    if (routine)
        return;
    for (int n = 2; n <= 7; ++n)
        if (const TSymbolCode code = ReadCode(ReportImage, SortField(n)))
            SelectMatchingItem(code, SortBox(n));
}

// A stored row is a field code, a condition code, a value code and a link code, two bytes each. A
// brace value is followed by a length byte and its text, so a plain row takes 8 bytes and one with
// a 5 character text 14. The loop begins a row only where 8 bytes are left in the area, and a zero
// field ends the list.
void TPdgOutputSortSelect::LoadUserSelect()
{
    std::size_t offset = UserSelect;
    const auto next = [&] {
        const TSymbolCode code = ReadCode(ReportImage, offset);
        offset += 2;
        return code;
    };
    for (int n = 0; n < kRows && offset + 8 <= UserSelect + UserSelectSize; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        const TSymbolCode field1 = next();
        if (field1 == 0)
            return;
        SelectMatchingItem(field1, ComboBox[i]);
        SelectMatchingItem(next(), cb_condition[i]);
        // Kept before next() moves on, because the symbol lookup is given the place of the value
        // code itself.
        const std::size_t field2At = offset;
        const TSymbolCode field2 = next();
        if (field2 != 0) {
            ReportSymbolInfo info;
            GetReportSymbolByCode(field2, static_cast<std::uint16_t>(field2At), info, false);
            ed_select[i]->setText(QString::fromStdString(info.Name));
            // Steps over the length byte and the text; otherwise the link code would be read from
            // the middle of the text.
            if (field2 == kCodeBrace)
                offset += 1 + ReportImage[offset];
        }
        SelectMatchingItem(next(), cb_AndOrEnd[i]);
    }
}

// Braced items must hold the whole name between the braces, so "Af5" doesn't pick "{Af54}". Other
// items match on equality, or on containing a name of more than two characters; thus "<" can't
// pick "<>". Case is ignored, the first match wins, and without one the box stays as it was.
void TPdgOutputSortSelect::SelectMatchingItem(TSymbolCode token, QComboBox* box)
{
    ReportSymbolInfo info;
    GetReportSymbolByCode(token, 0, info, false);
    const std::string name = Upper(info.Name);
    for (int i = 0; i < box->count(); ++i) {
        const std::string item = Upper(box->itemText(i).toStdString());
        const std::size_t open = item.find('{');
        const bool braced = open != std::string::npos && item.find('}', open) != std::string::npos;
        const bool match = braced ? item.find("{" + name + "}") != std::string::npos
                                  : (name.size() > 2 && item.find(name) != std::string::npos) || item == name;
        if (match) {
            box->setCurrentIndex(i);
            return;
        }
    }
}

// The 1 returned here means cancel and is not QDialog::Accepted, so the caller has to translate
// it.
int TPdgOutputSortSelect::StoreChoices()
{
    if (sortAllowed_) {
        bool any = false;
        for (int n = 1; n <= 7; ++n)
            any |= !Text(SortBox(n)).empty();
        if (!any) {
            const int answer = vxui::MessageDlg("You must specify a field for the sort.\r\n\nChoosing OK lets you "
                                                "specify a field.\r\n\nChoosing Cancel cancels the report.",
                                                vxui::MsgDlgType::mtError, vxui::mbOKCancel, this);
            return answer == vxui::mrCancel ? 1 : kShowAgain;
        }
        // A blank first box leaves slot 1 untouched, while blank boxes 2 to 7 clear their slots
        // with 0.
        if (!Text(SortBox(1)).empty())
            WriteCode(ReportImage, SortField(1), FindBracedSymbolCode(Text(SortBox(1))));
        for (int n = 2; n <= 7; ++n)
            WriteCode(ReportImage, SortField(n), Text(SortBox(n)).empty() ? 0 : FindBracedSymbolCode(Text(SortBox(n))));
    }
    if (selectAllowed_) {
        std::string bytes;
        for (int n = 0; n < kRows; ++n) {
            const std::size_t i = static_cast<std::size_t>(n);
            // A row without a field still takes its four codes, 8 bytes in all, and what stands in
            // its other controls is ignored.
            if (ComboBox[i]->currentIndex() <= 0) {
                AddCode(bytes, 0);
                AddCode(bytes, FindReportSymbolCode("="));
                AddCode(bytes, 0);
                AddCode(bytes, 0);
                continue;
            }
            AddCode(bytes, FindBracedSymbolCode(ComboBox[i]->currentText().toStdString()));
            AddCode(bytes, FindReportSymbolCode(cb_condition[i]->currentText().toStdString()));
            const std::string value = ed_select[i]->text().toStdString();
            AddCode(bytes, FindReportSymbolCode(value));
            // The text is stored with its opening brace: "{abc}" gives the length 5 and five
            // bytes. The cut at 200 keeps the length within the one byte that LoadUserSelect
            // reads.
            if (!value.empty() && value[0] == '{') {
                const std::string literal = value.substr(0, 200);
                bytes += static_cast<char>(literal.size());
                bytes += literal;
            }
            AddCode(bytes, FindReportSymbolCode(cb_AndOrEnd[i]->currentText().toStdString()));
        }
        try {
            WriteUserSelectItems(ReportImage, bytes);
        } catch (const std::exception& error) {
            vxui::MessageDlg(error.what(), vxui::MsgDlgType::mtError, vxui::mbOK, this);
            return kShowAgain;
        }
    }
    return 0;
}

// Changes only the controls; ReportImage keeps its conditions until Continue stores the rows.
void TPdgOutputSortSelect::ResetSelectRows()
{
    for (int n = 0; n < kRows; ++n) {
        const std::size_t i = static_cast<std::size_t>(n);
        ComboBox[i]->setCurrentIndex(0);
        ed_select[i]->clear();
        cb_condition[i]->setCurrentIndex(0);
        cb_AndOrEnd[i]->setCurrentIndex(0);
    }
    FocusFirst();
}

void TPdgOutputSortSelect::FocusFirst()
{
    // Does nothing while the form is hidden, as when its methods are called without showing it.
    if (!isVisible())
        return;
    if (sortAllowed_)
        SortBox(1)->setFocus();
    else if (selectAllowed_)
        ComboBox[0]->setFocus();
}

void TPdgOutputSortSelect::bttn_continueClick()
{
    const int answer = StoreChoices();
    if (answer == 0)
        accept();
    else if (answer == 1)
        reject();
    else
        done(kShowAgain);
}

void TPdgOutputSortSelect::bbtn_cancelClick() { reject(); }

void TPdgOutputSortSelect::Button1Click() { ResetSelectRows(); }

void TPdgOutputSortSelect::CB_ShowAllMouseUp() { FillFieldLists(); }

void TPdgOutputSortSelect::FormActivate()
{
    TPVxDialog::FormActivate();
    FocusFirst();
}

void TPdgOutputSortSelect::FormKeyDown(int& key, Qt::KeyboardModifiers shift)
{
    // The base handler goes first and gets the key by reference, so the tests below see what it
    // left. Setting the key to 0 marks it as used up.
    TPVxDialog::FormKeyDown(key, shift);
    if (key == Qt::Key_F3) {
        ResetSelectRows();
        key = 0;
    } else if (key == Qt::Key_PageDown || key == Qt::Key_PageUp) {
        // The mark is set before Continue ends the dialog. Without a preceding Prepare there is no
        // engine to mark.
        if (engine_)
            engine_->RunStepMark = key == Qt::Key_PageDown ? 'N' : 'P';
        key = 0;
        bttn_continueClick();
    }
}
