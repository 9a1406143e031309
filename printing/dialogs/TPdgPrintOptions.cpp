// The print options dialog and the page choice form.
#include "printing/dialogs/TPdgPrintOptions.h"

#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"
#include "printing/module/TPdmPrinting.h"
#include "session/seams/VxWindowSeams.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using vxui::FromQt;
using vxui::ToQt;

namespace {

// Builds a control from its caption and hands it to the parent, which deletes it; callers may drop
// the returned pointer. The position is relative to the parent, so controls inside a group box
// count from the box's corner, not the dialog's. An ampersand in the caption marks the shortcut
// letter.
template <class T> T* Make(QWidget* parent, const char* name, const char* caption, int x, int y, int w, int h = 17)
{
    auto* control = new T(QString::fromUtf8(caption), parent);
    control->setObjectName(name);
    control->setGeometry(x, y, w, h);
    return control;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w = 80)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(x, y, w, 21);
    return edit;
}

// Blanks alone do not count as an entry, so a box holding only spaces keeps Continue disabled.
bool Filled(const QLineEdit* edit)
{
    return !Trim(FromQt(edit->text())).empty();
}

int Number(const QLineEdit* edit)
{
    return StrToIntSafe(FromQt(edit->text()));
}

// A click into an edit box checks its choice.
class ClickChecks : public QObject {
public:
    // The edit box passed as parent owns the filter, so the filter goes away with the box it
    // watches.
    ClickChecks(QObject* parent, std::function<void()> click) : QObject(parent), click_(std::move(click)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            click_();
        // False lets the press go on to the edit box, which still places its cursor as usual.
        return false;
    }

private:
    std::function<void()> click_;
};

}  // namespace

// Lays out two levels of choice: rbLabel, rbBundle and rbPage sit indented under rbOne, while
// rbRestart and rbRange stand beside it. The signals are wired last, when the controls they
// capture exist.
TPdgPrintOptions::TPdgPrintOptions(QWidget* owner) : TPVxDialog(owner)
{
    setObjectName("PdgPrintOptions");
    setWindowTitle(QStringLiteral("Single Report Print Options"));
    auto* group = Make<QGroupBox>(this, "gbPrintOptions", "Print Options", 8, 8, 385, 250);
    rbOne = Make<QRadioButton>(group, "rbOne", "&One", 8, 20, 80);
    rbLabel = Make<QRadioButton>(group, "rbLabel", "&Label:", 28, 44, 80);
    edLabel = MakeEdit(group, "edLabel", 110, 42);
    lblLabelHelp = Make<QLabel>(group, "lblLabelHelp", "(Subscriber ID)", 196, 44, 180);
    rbBundle = Make<QRadioButton>(group, "rbBundle", "&Bundle:", 28, 70, 80);
    edBundle = MakeEdit(group, "edBundle", 110, 68);
    lblBundleHelp = Make<QLabel>(group, "lblBundleHelp", "(Bundle Number from Statistics Report)", 196, 64, 180, 30);
    lblBundleHelp->setWordWrap(true);
    rbPage = Make<QRadioButton>(group, "rbPage", "&Page", 28, 96, 80);
    edPage = MakeEdit(group, "edPage", 110, 94);
    lblPageHelp = Make<QLabel>(group, "lblPageHelp", "(Page Number)", 196, 96, 180);
    rbRestart = Make<QRadioButton>(group, "rbRestart", "&Restart", 8, 130, 80);
    lblRestart = Make<QLabel>(group, "lblRestart", "From:", 28, 154, 80);
    edRestart = MakeEdit(group, "edRestart", 110, 152);
    lblRestartHelp = Make<QLabel>(group, "lblRestartHelp", "(Page Number)", 196, 154, 180);
    rbRange = Make<QRadioButton>(group, "rbRange", "Ran&ge", 8, 184, 80);
    lblRangeFrom = Make<QLabel>(group, "lblRangeFrom", "From Page:", 28, 208, 80);
    edFrom = MakeEdit(group, "edFrom", 110, 206, 60);
    lblRangeTo = Make<QLabel>(group, "lblRangeTo", "To:", 176, 208, 20);
    edTo = MakeEdit(group, "edTo", 200, 206, 60);
    lblRangeHelp = Make<QLabel>(group, "lblRangeHelp", "(Page Numbers)", 266, 208, 110);
    // The choices check and uncheck each other here, not by their parent.
    for (QRadioButton* b : {rbOne, rbLabel, rbBundle, rbPage, rbRestart, rbRange})
        b->setAutoExclusive(false);
    Button1 = Make<QPushButton>(this, "Button1", "C&ontinue", 232, 332, 75, 25);
    Button1->setDefault(true);
    Button2 = Make<QPushButton>(this, "Button2", "&Cancel", 316, 332, 75, 25);

    connect(Button1, &QPushButton::clicked, this, [this] { actContinueExecute(); });
    connect(Button2, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    // Pairs each single-item choice with its box. The lambdas below copy both pointers, since this
    // array is gone once the constructor returns.
    const std::pair<QRadioButton*, QLineEdit*> oneChoices[] = {{rbLabel, edLabel}, {rbBundle, edBundle}, {rbPage, edPage}};
    for (auto [choice, edit] : oneChoices)
        connect(choice, &QRadioButton::clicked, this, [this, choice, edit] { Choose(choice, edit); });
    connect(rbRestart, &QRadioButton::clicked, this, [this] { Choose(rbRestart, edRestart); });
    // A click into edFrom or edTo also arrives here through ClickChecks. Passing null then leaves
    // the cursor in the box the user picked; otherwise a click into edTo would jump to edFrom.
    connect(rbRange, &QRadioButton::clicked, this,
            [this] { Choose(rbRange, edFrom->hasFocus() || edTo->hasFocus() ? nullptr : edFrom); });
    const std::pair<QLineEdit*, QRadioButton*> edits[] = {{edLabel, rbLabel}, {edBundle, rbBundle},
                                                          {edPage, rbPage},   {edRestart, rbRestart},
                                                          {edFrom, rbRange},  {edTo, rbRange}};
    for (auto [edit, choice] : edits) {
        // click() runs the same handler as a real click on the radio button, so both ways of
        // choosing end in Choose. It has no effect on a disabled button.
        edit->installEventFilter(new ClickChecks(edit, [choice] { choice->click(); }));
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateContinue(); });
    }
}

// Sets the whole group of radio buttons from the one clicked. With auto-exclusive off, clicking a
// checked button unchecks it, so the clicked choice is set again here rather than taken as already
// checked. setChecked does not emit clicked, so this does not call itself.
void TPdgPrintOptions::Choose(QRadioButton* choice, QLineEdit* edit)
{
    if (choice == rbRestart || choice == rbRange) {
        ClearOneChoices();
        rbRestart->setChecked(choice == rbRestart);
        rbRange->setChecked(choice == rbRange);
        rbOne->setChecked(false);
    } else {
        // A single-item choice also checks its heading: choosing rbPage leaves rbOne and rbPage
        // checked and the other four clear.
        for (QRadioButton* b : {rbLabel, rbBundle, rbPage})
            b->setChecked(b == choice);
        rbOne->setChecked(true);
        rbRestart->setChecked(false);
        rbRange->setChecked(false);
    }
    // A null edit means the focus is already where it belongs.
    if (edit && !edit->hasFocus())
        edit->setFocus();
    // Changing the choice alone sends no textChanged, so Continue has to be worked out again here.
    UpdateContinue();
}

void TPdgPrintOptions::ClearOneChoices()
{
    for (QRadioButton* b : {rbLabel, rbBundle, rbPage})
        b->setChecked(false);
}

// Prepares the form for the caller's AllowedChoices and ItemKind, which must be set before this
// runs. The same form serves later print jobs, so the numbers and boxes of the previous one are
// emptied first.
void TPdgPrintOptions::FormActivate()
{
    TPVxDialog::FormActivate();
    FromNumber = 0;
    ToNumber = 0;
    for (QLineEdit* e : {edLabel, edBundle, edPage, edRestart, edFrom, edTo})
        e->clear();
    // Takes the masked bits as a yes or no: any set bit enables the whole row. With pcPage and
    // pcRangeOfPages allowed, the page row, rbOne and the range row are enabled, and the label,
    // bundle and restart rows are greyed.
    auto enable = [](bool on, std::initializer_list<QWidget*> controls) {
        for (QWidget* w : controls)
            w->setEnabled(on);
    };
    enable(AllowedChoices & pcLabel, {rbLabel, edLabel, lblLabelHelp});
    enable(AllowedChoices & pcBundle, {rbBundle, edBundle, lblBundleHelp});
    enable(AllowedChoices & pcPage, {rbPage, edPage, lblPageHelp});
    enable(AllowedChoices & (pcLabel | pcBundle | pcPage), {rbOne});
    // The page wording is put back first because the branch below overwrites only part of it, and
    // text from an earlier use would otherwise remain.
    lblRestart->setText(QStringLiteral("From Page:"));
    lblRangeFrom->setText(QStringLiteral("From Page:"));
    lblRestartHelp->setText(QStringLiteral("(Page Number)"));
    lblRangeHelp->setText(QStringLiteral("(Page Numbers)"));
    if (ItemKind != 4) {
        const bool postCards = ItemKind == 2, invoices = ItemKind == 3;
        lblRestart->setText(postCards ? QStringLiteral("From Post Card:")
                            : invoices ? QStringLiteral("From Invoice:")
                                       : QStringLiteral("From Label:"));
        rbLabel->setText(postCards ? QStringLiteral("Post Card") : invoices ? QStringLiteral("Invoice")
                                                                            : QStringLiteral("Label"));
        lblRestartHelp->setText(QStringLiteral("(Subscriber ID)"));
        // The range row takes the item wording only when ranges go by subscriber. For invoices it
        // then reads "From Invoice:" with "(Subscriber IDs)"; with pcRangeOfPages alone it keeps
        // the page wording.
        if (AllowedChoices & pcRangeOfSubscribers) {
            lblRangeHelp->setText(QStringLiteral("(Subscriber IDs)"));
            lblRangeFrom->setText(lblRestart->text());
        }
    }
    enable(AllowedChoices & (pcRestartBySubscriber | pcRestartByPage), {rbRestart, lblRestart, edRestart, lblRestartHelp});
    enable(AllowedChoices & (pcRangeOfSubscribers | pcRangeOfPages),
           {rbRange, lblRangeFrom, edFrom, lblRangeTo, edTo, lblRangeHelp});
    UpdateContinue();
}

// Continue needs a checked choice with its own box filled, and a range needs both boxes. rbOne
// does not count by itself, because it names no item.
void TPdgPrintOptions::UpdateContinue()
{
    const bool enabled = (rbLabel->isChecked() && Filled(edLabel)) || (rbBundle->isChecked() && Filled(edBundle)) ||
                         (rbPage->isChecked() && Filled(edPage)) || (rbRestart->isChecked() && Filled(edRestart)) ||
                         (rbRange->isChecked() && Filled(edFrom) && Filled(edTo));
    Button1->setEnabled(enabled);
    // Focus moves only when the state changes, so typing further into a filled box does not
    // disturb it. The last state is stored after this comparison.
    if (enabled != continueEnabled_) {
        if (enabled && Button2->hasFocus())
            Button1->setFocus();
        else if (!enabled && Button1->hasFocus())
            Button2->setFocus();
    }
    continueEnabled_ = enabled;
}

// Only the page modes give text. Mode 4 with 5 and 5 gives "5", mode 8 with 3 and 7 gives "3-7",
// and mode 6 from page 12 gives "12-0", because a restart leaves the end at 0. Other modes give an
// empty string.
std::string TPdgPrintOptions::PageRangeText(int printMode, int fromNumber, int toNumber)
{
    if (printMode != 4 && printMode != 6 && printMode != 8)
        return {};
    if (fromNumber == toNumber)
        return std::to_string(fromNumber);
    return std::to_string(fromNumber) + "-" + std::to_string(toNumber);
}

// Turns the checked choice into PrintMode and the two numbers, which the caller reads after the
// dialog closes. A single item sets both numbers alike, which PageRangeText relies on to write one
// page instead of a range.
void TPdgPrintOptions::actContinueExecute()
{
    if (rbLabel->isChecked()) {
        PrintMode = 2;
        FromNumber = ToNumber = Number(edLabel);
    } else if (rbBundle->isChecked()) {
        PrintMode = 3;
        FromNumber = ToNumber = Number(edBundle);
    } else if (rbPage->isChecked()) {
        PrintMode = 4;
        FromNumber = ToNumber = Number(edPage);
    } else if (rbRestart->isChecked()) {
        // The radio button does not tell subscriber from page; the caller's bits do. If both
        // restart bits are set, the subscriber mode wins, and the range choice below works the
        // same way.
        PrintMode = (AllowedChoices & pcRestartBySubscriber) ? 5 : 6;
        FromNumber = Number(edRestart);
        ToNumber = 0;
    } else if (rbRange->isChecked()) {
        PrintMode = (AllowedChoices & pcRangeOfSubscribers) ? 7 : 8;
        FromNumber = Number(edFrom);
        ToNumber = Number(edTo);
    } else {
        PrintMode = 0;
    }
    // The text goes to the engines even when empty. EndDocument prints by ranges whenever
    // PageRanges is not empty, and does not clear it, so a label job after a page job would
    // otherwise inherit the old pages.
    const std::string ranges = PageRangeText(PrintMode, FromNumber, ToNumber);
    if (dmPrinting)
        for (TPrintEngine* engine :
             {&dmPrinting->LabelPrintEngine1, &dmPrinting->RenewalPrintEngine1, &dmPrinting->ReportPrintEngine1})
            engine->PageRanges = ranges;
    done(QDialog::Accepted);
}

// Leaves PrintMode, the numbers and the engines' page ranges untouched, so callers must look at
// the dialog result before using them.
void TPdgPrintOptions::actCancelExecute()
{
    done(QDialog::Rejected);
}

TPdgSelectPages::TPdgSelectPages(QWidget* owner) : QDialog(owner)
{
    setObjectName("PdgSelectPages");
    setWindowTitle(QStringLiteral("Choose Pages"));
    setFixedSize(420, 200);
    auto* group = Make<QGroupBox>(this, "gbChoosePages", "Choose which Pages to Print", 8, 8, 404, 150);
    Make<QLabel>(group, "lbFirst", "First page:", 8, 24, 90);
    teFirst = MakeEdit(group, "teFirst", 100, 22);
    Make<QLabel>(group, "lbLast", "Last page:", 8, 52, 90);
    teLast = MakeEdit(group, "teLast", 100, 50);
    auto* help = Make<QLabel>(group, "lbPageRanges",
                              "Page(s) to print (use - to indicate a range and , to separate multiple pages and/or "
                              "ranges):",
                              8, 76, 388, 30);
    help->setWordWrap(true);
    tePageRanges = MakeEdit(group, "tePageRanges", 8, 110, 388);
    auto* ok = Make<QPushButton>(this, "btnOK", "OK", 256, 166, 75, 25);
    auto* cancel = Make<QPushButton>(this, "btnCancel", "Cancel", 337, 166, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
}

void TPdgSelectPages::FormActivate()
{
    tePageRanges->setFocus();
}

// The QPointer becomes null when the main window deletes the form, so a later call makes a new one
// instead of returning a dangling reference. Callers should not keep the reference beyond the main
// window's life.
TPdgPrintOptions& PrintOptionsDialog()
{
    // The main window owns it and frees it with its other children.
    static QPointer<TPdgPrintOptions> dialog;
    if (!dialog) dialog = new TPdgPrintOptions(MainWindowWidget());
    return *dialog;
}
