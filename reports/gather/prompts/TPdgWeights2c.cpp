/*
 * Asks for the advertising percentage, weights, flags and customer reference of a periodical
 * mailing and returns them as one fixed-column record. Execute either builds the record from
 * settings without showing the dialog, or fills the boxes with Prepare, runs the dialog and
 * collects them with ResultRecord. OK closes the dialog only after ValuesAccepted, which may
 * rewrite the boxes, so the record is made from the corrected texts. The base-weight mode and
 * InsertWeightsByRoute together decide which boxes are shown, filled and open for typing.
 */
#include "reports/gather/prompts/TPdgWeights2c.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "reports/engine/values/ReportText.h"
#include "reports/gather/prompts/PromptParts.h"
#include "reports/gather/prompts/WeightTexts.h"
#include "reports/gather/run/GatherSettings.h"
#include "session/seams/VxWindowSeams.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cmath>

bool InsertWeightsByRoute = false;

namespace {

using namespace vxui;

std::string Text(const TPVxDBTextEdit* edit) { return Trim(FromQt(edit->text())); }
void SetText(TPVxDBTextEdit* edit, const std::string& text) { edit->setText(ToQt(text)); }

// A percentage text in its five columns: as typed when it fits, else
// rounded to two decimals.
std::string PercentageColumns(const std::string& text)
{
    std::string value = text;
    double number = 0;
    // Only a text too long for its columns is rounded: "12.3456" becomes "12.35", while "12.5"
    // stays as typed. A long text that is not a number is simply cut below.
    if (value.size() > 5 && ReadNumber(value, number)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.2f", number);
        value = buffer;
    }
    value = value.substr(0, 5);
    // Zeros on the left keep the later columns in place: "7.5" becomes "007.5" and an empty text
    // "00000". The cut above keeps the count from going below zero.
    return std::string(5 - value.size(), '0') + value;
}

std::string WeightColumns(const std::string& text)
{
    // A blank weight still has to fill its six columns, so it is written as zero.
    const std::string weight = NormalizeWeightText(text);
    return weight.empty() ? "0.0000" : PadCut(weight, 6);
}

// 4.4 less the weight, at most four decimals, trailing zeros dropped.
std::string CurrencyText(double value) { return ShortestDecimal(std::round(value * 10000) / 10000); }

}  // namespace

TPdgWeights2c::TPdgWeights2c(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgWeights2c");
    setWindowTitle("Periodical Mail Weights");
    gbWeights = new QGroupBox(this);
    gbWeights->setObjectName("gbWeights");
    auto* grid = new QGridLayout(gbWeights);
    const auto label = [&](const char* name, const char* caption, int row) {
        auto* l = new QLabel(caption, gbWeights);
        l->setObjectName(name);
        grid->addWidget(l, row, 0);
        return l;
    };
    const auto edit = [&](const char* name, int row) {
        auto* e = new TPVxDBTextEdit(gbWeights);
        e->setObjectName(name);
        grid->addWidget(e, row, 1);
        return e;
    };
    Label2 = label("Label2", "Advertising %:", 0);
    ed_adprcnt = edit("ed_adprcnt", 0);
    Label3 = label("Label3", "Weight (0.0000 lbs):", 1);
    ed_weight = edit("ed_weight", 1);
    Label6 = label("Label6", "Ride Along Weight (0.0000 lbs):", 2);
    ed_raweight = edit("ed_raweight", 2);
    Label1 = label("Label1", "Customer Ref Id:", 3);
    ed_custrefid = edit("ed_custrefid", 3);
    cbRN = new QCheckBox("Repositionable Notes?", gbWeights);
    cbRN->setObjectName("cbRN");
    grid->addWidget(cbRN, 4, 0, 1, 2);
    mds_cb = new QCheckBox("Meets Deflection Standards?", gbWeights);
    mds_cb->setObjectName("mds_cb");
    grid->addWidget(mds_cb, 5, 0, 1, 2);
    gbWeights->setGeometry(8, 8, 370, 210);

    const TPromptButtons buttons = AddPromptButtons(*this, 228, [this] { actOKExecute(); }, [this] { actCancelExecute(); });
    actOK = buttons.actOK;
    actCancel = buttons.actCancel;
    bbtn_ok = buttons.bbtn_ok;
    bbtn_Cancel = buttons.bbtn_Cancel;
    SetDesignSize(390, 262);
}

std::string TPdgWeights2c::UnattendedRecord()
{
    const std::string start = "45.45 0.2000 0.0000 0.0000 0.0000 F T ";
    const std::string keys = "List.Reports.Form3541.Default.";
    const std::string defaults = ConfigText(keys + "AdPercentage") + " " + ConfigText(keys + "PieceWeight") +
                                 " 0.0000 0.0000 " + ConfigText(keys + "RideAlongWeight") + " " +
                                 (ConfigFlag(keys + "UsesRepositionableNotes") ? "T " : "F ") +
                                 (ConfigFlag(keys + "MeetsDeflectionStandards") ? "T " : "F ");
    // The test is on the total length alone. Settings of 5, 6 and 6 characters give 38, the length
    // of start; a piece weight of "0.2" gives 35, and then all the defaults give way to start,
    // flags included. Neither record carries the customer reference columns.
    return defaults.size() == start.size() ? defaults : start;
}

void TPdgWeights2c::SetMode(bool baseWeightOnly)
{
    for (QWidget* w : std::initializer_list<QWidget*> {Label2, ed_adprcnt, Label6, ed_raweight, cbRN, mds_cb})
        w->setVisible(!baseWeightOnly);
    Label3->setText(baseWeightOnly ? "Base Weight (0.0000 lbs):" : "Weight (0.0000 lbs):");
    // When weights come by route, the list's weight is shown but cannot be changed; the base
    // weight stays open for typing.
    ed_weight->setEnabled(baseWeightOnly || !InsertWeightsByRoute);
}

void TPdgWeights2c::Prepare(const std::string& record, const std::string& caption, bool statementPrinted,
                            bool baseWeightOnly)
{
    // Kept for ValuesAccepted, which runs from the OK action and gets no arguments.
    baseWeightOnly_ = baseWeightOnly;
    // The record read here has other columns than the one ResultRecord writes: the percentage is
    // at 22 here and at 1 there, the weight at 8 here and at 7 there. An answer record must not be
    // passed back in as input.
    gbWeights->setTitle(ToQt(baseWeightOnly ? "Base Weight for: " + caption
                                            : "List " + Trim(RecordField(record, 1, 6)) + "   for: " + caption));
    if (statementPrinted) {
        SetText(ed_adprcnt, StripLeadingZeros(Trim(RecordField(record, 22, 5))));
        SetText(ed_weight, StripLeadingZeros(Trim(RecordField(record, 8, 6))));
        SetText(ed_raweight, StripLeadingZeros(Trim(RecordField(record, 15, 6))));
    } else {
        SetText(ed_adprcnt, "");
        // Without a printed statement the boxes start blank, so the user has to enter the values.
        // The route weight is the exception: its box is disabled, and a blank weight would be
        // refused on OK.
        SetText(ed_weight, InsertWeightsByRoute && !baseWeightOnly ? Trim(RecordField(record, 8, 6)) : "");
        SetText(ed_raweight, "");
    }
    // The flags and the customer reference come from the record whether or not a statement was
    // printed.
    cbRN->setChecked(RecordFlag(record, 28));
    mds_cb->setChecked(RecordFlag(record, 30));
    SetText(ed_custrefid, Trim(RecordField(record, 32, 40)));
    SetMode(baseWeightOnly);
}

bool TPdgWeights2c::Execute(std::string& record, const std::string& caption, bool unattended, bool statementPrinted,
                            bool baseWeightOnly)
{
    baseWeightOnly_ = baseWeightOnly;
    // An unattended run shows no dialog and does not pass through ValuesAccepted; the settings go
    // into the record as they are.
    if (unattended) {
        record = UnattendedRecord();
        SetMode(baseWeightOnly);
        return true;
    }
    Prepare(record, caption, statementPrinted, baseWeightOnly);
    (baseWeightOnly ? ed_weight : ed_adprcnt)->setFocus();
    CenterOn(this, MainForm());
    if (exec() == QDialog::Accepted) {
        record = ResultRecord();
        return true;
    }
    // The caller's input record is overwritten on cancel too, so a caller that still needs it must
    // keep a copy.
    record = kCancelledRecord;
    return false;
}

std::string TPdgWeights2c::ResultRecord() const
{
    // The boxes are read even when SetMode has hidden them, so a base-weight answer has the same
    // columns as a full one; a blank percentage gives "00000".
    return PercentageColumns(Text(ed_adprcnt)) + " " + WeightColumns(Text(ed_weight)) + " 0.0000 0.0000 " +
           WeightColumns(Text(ed_raweight)) + " " + FlagText(cbRN->isChecked()) + " " + FlagText(mds_cb->isChecked()) + " " +
           PadCut(Text(ed_custrefid), 40);
}

bool TPdgWeights2c::ValuesAccepted()
{
    // A text that is not a number ends the checks at once, since the range tests need its value.
    // The range errors further down are collected and shown together.
    const auto notNumeric = [] {
        MessageDlg("Input must be numeric.", MsgDlgType::mtInformation, mbOK);
        return false;
    };
    double a = 0;
    const std::string percentage = Text(ed_adprcnt);
    if (!percentage.empty() && !ReadNumber(percentage, a))
        return notNumeric();
    bool stopped = false;
    // A value between 0 and 1 is taken as a possible fraction. For 0.45 the question offers 45,
    // which is the value times 100 rounded to six decimals; yes writes it into the box, no keeps
    // the dialog open.
    if (a > 0 && a < 1) {
        if (MessageDlg("Did you mean to enter a percentage value of " + ShortestDecimal(std::round(a * 1e8) / 1e6) + "?",
                       MsgDlgType::mtWarning, mbYesNo) == mrYes) {
            a = std::round(a * 1e8) / 1e6;
            SetText(ed_adprcnt, ShortestDecimal(a));
        } else {
            stopped = true;
        }
    } else if (a >= 1 && a < 10) {
        // Values from 1 up to 10 are legal but unusual, so they are confirmed without being
        // changed. Exactly 0 raises no question.
        stopped = MessageDlg("Did you really mean to enter a percentage value of " + ShortestDecimal(a) + "?",
                             MsgDlgType::mtWarning, mbYesNo) != mrYes;
    }
    double w = 0, r = 0;
    for (auto [edit, value] : {std::pair {ed_weight, &w}, std::pair {ed_raweight, &r}}) {
        const std::string text = Text(edit);
        if (text.empty())
            continue;
        // The normalized text goes back into the box first and is then read from there, so the
        // number checked is the one shown and later recorded. A blank box is skipped and leaves
        // its value at 0.
        SetText(edit, NormalizeWeightText(text));
        if (!ReadNumber(Text(edit), *value))
            return notNumeric();
    }
    TVxLines errors;
    std::string note;
    // The percentage range is not tested after a "no" above, as the user is going back to that box
    // anyway, nor in base-weight mode, where the box is hidden.
    if (!stopped && !baseWeightOnly_) {
        if (percentage.empty())
            errors.push_back("Advertising % must not be blank.");
        else if (a < 0 || a > 99.99)
            errors.push_back("Advertising % must be between 0 and 99.99 (%).");
    }
    if (Text(ed_weight).empty())
        errors.push_back("Weight must not be blank.");
    else if (w < 0.0003)
        errors.push_back("The minimum weight Roriravidev allows for a periodical flat mail piece is 0.0003 (lbs.)");
    else if (w > 4.4)
        errors.push_back("The maximum weight the USPS allows for a periodical flat mail piece is 4.4 (lbs.)");
    else if (w + r > 1.25 && ConfigFlag("List.PostalSort.Periodical.Flats.Machinable"))
        note = "The maximum weight for machinable periodical flats is 1.25 lbs. (20 ounces). This weight (plus the "
               "ride along weight will cause the mailing to be treated as non-machinable.";
    // The ride-along weight is limited by the piece weight and by what is left up to 4.4 lbs. With
    // a weight of 3 and a ride-along of 2, the second test fails and names 1.4 as the limit.
    if (r > 0 && r > w)
        errors.push_back("The ride-along weight may not exceed the mail piece weight.");
    else if (r < 0 || r > 4.4 - w)
        errors.push_back("Ride along weight must be between 0.0 and " + CurrencyText(4.4 - w) +
                         " (lbs.) to stay within the allowed weight range.");
    if (!errors.empty()) {
        std::string text;
        for (const std::string& line : errors)
            text += (text.empty() ? "" : "\r\n\r\n") + line;
        MessageDlg(text, MsgDlgType::mtError, mbOK);
        return false;
    }
    // The machinable note is only a question, asked once there are no errors: 1.2 plus 0.1 lbs.
    // passes the 1.25 limit, and yes still accepts the values.
    if (!note.empty() &&
        MessageDlg(note + "\r\n\r\nDo you want to print your postage statement with these values anyway?",
                   MsgDlgType::mtWarning, mbYesNo) != mrYes)
        return false;
    // A "no" to a percentage question added no error text, so it has to be passed on here to keep
    // the dialog open.
    return !stopped;
}

void TPdgWeights2c::actOKExecute()
{
    if (ValuesAccepted())
        accept();
}

void TPdgWeights2c::actCancelExecute() { reject(); }

TPdgWeights2c& Weights2c()
{
    // The main window owns it and frees it with its other children.
    static QPointer<TPdgWeights2c> dialog;
    // The QPointer turns null when the dialog is deleted, so a later call makes a new one instead
    // of using a dead pointer.
    if (!dialog)
        dialog = new TPdgWeights2c(MainWindowWidget());
    return *dialog;
}
