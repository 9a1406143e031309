// The postage statement date, report set and special cancel dialogs (see
// PostalReportChoice.h).
#include "printing/reports/PostalReportChoice.h"

#include "foundation/forms/VxFormHelpers.h"
#include "foundation/system/VxUserData.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "printing/reports/TPdmReports.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherState.h"
#include "session/list/TPdmList.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QVBoxLayout>

#include <map>

namespace {

// Must agree with the size of TpdgPostalReport::items, which is indexed up to this limit, and with
// the 30 items promised by PostalStatementDates.
constexpr int kMaxItems = 30;

// One pairing of a close's rows ("ZX"/"ZY") with its statements' rows.
void AddStatementDates(TPdmList& list, const char* closeID, const char* statementID, TDateTime today,
                       std::vector<std::string>& items, int& steps)
{
    // Walks two lists sorted newest first, side by side. A close without a statement of the same
    // date is listed as a bare date; a matching pair is listed with the mark or left out,
    // depending on its age. Items and steps belong to the caller, so a second pairing continues
    // the same counts.
    TVxFBQuery& closes = list.Query("ibq_RFile1");
    TVxFBQuery& statements = list.Query("ibq_RFile2");
    for (TVxFBQuery* q : {&closes, &statements}) {
        // Both queries are shared through the list and may still be open from an earlier use, so
        // they are closed before their SQL is replaced.
        if (q->Open())
            q->Close();
        q->SetSQL("Select CLOSE_DATE, PRINTED_DATE From TBL_POSTAL_REP_ARCHIVE Where ALPHA_REPORT_ID = :REPORT_ID "
                  "Order by CLOSE_DATE DESC");
    }
    closes.ParamByName("REPORT_ID").SetAsString(closeID);
    statements.ParamByName("REPORT_ID").SetAsString(statementID);
    closes.ExecQuery();
    statements.ExecQuery();
    const auto closeDate = [](TVxFBQuery& q) { return q.FieldByName("CLOSE_DATE"); };
    const auto same = [&] {
        // The end of either list or a null date on either side counts as no match, so the dates
        // are compared only when both exist.
        return !closes.Eof() && !statements.Eof() && !closeDate(closes).IsNull() && !closeDate(statements).IsNull() &&
               closeDate(closes).AsDateTime() == closeDate(statements).AsDateTime();
    };
    // One pass can add two items, so it may start only with 28 or fewer, which keeps the total at
    // 30 at most. The step count limits the work to 50 passes even when matched pairs add nothing.
    while (static_cast<int>(items.size()) < kMaxItems - 1 && !closes.Eof() && steps <= 49) {
        // The pairing is tested again after this step. With closes of 20 and 6 March and one
        // statement of 6 March, the first pass lists 20 March, moves on, and handles the 6 March
        // pair at once.
        if (!same()) {
            items.push_back(DateToStrUS(closeDate(closes).AsDateTime()));
            closes.Next();
        }
        if (same()) {
            const TVxFBField printedField = statements.FieldByName("PRINTED_DATE");
            // A statement without a printed date counts as printed today, so it always passes the
            // 14-day test below and is listed with the mark.
            const TDateTime printed = printedField.IsNull() ? today : printedField.AsDateTime();
            const TDateTime closed = closeDate(statements).AsDateTime();
            // With today as day 100, a statement of an old close printed on day 87 is offered, as
            // 101 > 100. One printed on day 86 is left out, as 100 > 100 is false, provided its
            // close is from day 86 or earlier.
            if (printed + 14 > today || today < closed + 14)
                items.push_back(DateToStrUS(closeDate(closes).AsDateTime()) + "*  -  printed already");
            closes.Next();
            statements.Next();
        }
        ++steps;
    }
    closes.Close();
    statements.Close();
}

// The set number is added to these texts to form a REPORT_TYPE, which FindArchivedReport compares
// whole with the stored rows. A changed text would no longer find its rows.
const std::map<std::string, std::string> kSetKeys = {
    {"0D", "ROUTELOADLISTING-SET"}, {"0G", "BUNDLETOPSNP-SET"},     {"2T", "BUNDLETOPSNPLP-SET"},
    {"0H", "BUNDLETOPSSHPPR-SET"},  {"3C", "BUNDLETOPSSHPPRLP-SET"}, {"0R", "MESSAGEREPORTNP-SET"},
    {"0Q", "MESSAGEREPORTSHPPR-SET"},
};

QHBoxLayout* ButtonRow(std::initializer_list<QPushButton*> buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

QPushButton* Button(QWidget* owner, const char* name, const char* caption)
{
    auto* button = new QPushButton(caption, owner);
    button->setObjectName(name);
    return button;
}

}  // namespace

std::vector<std::string> PostalStatementDates(TPdmList& list, bool forms3541, bool forms3602, TDateTime today)
{
    std::vector<std::string> items;
    int steps = 0;
    // A transaction is started only when none is running, and it is left open for the caller. With
    // both flags set, the 3602 dates follow the 3541 dates instead of being merged with them, and
    // the two share the item and step limits.
    if (!list.ibtList.InTransaction())
        list.ibtList.StartTransaction();
    if (forms3541)
        AddStatementDates(list, "ZX", "0K", today, items, steps);
    if (forms3602)
        AddStatementDates(list, "ZY", "0U", today, items, steps);
    return items;
}

void UseStatementCloseDate(const std::string& item)
{
    // The star is the mark that AddStatementDates puts behind the date; the two places must change
    // together.
    ReportSort.StatementPrinted = item.find('*') != std::string::npos;
    // Cuts off the mark, which relies on the date taking up exactly the first ten characters of
    // the item.
    ReportSort.CloseDate = StrToDateLenient(item.substr(0, 10));
    // Both states carry the close date of the run and must agree; RunPrintPasses sets the same
    // pair for a mailing's close date.
    ReportExecute.ArchiveCloseDate = ReportSort.CloseDate;
}

std::string ReportSetKey(const std::string& reportID, int number)
{
    const auto found = kSetKeys.find(reportID);
    // "0G" with 2 gives "BUNDLETOPSNP-SET2". "0G" with 6, or an ID that is not in the table such
    // as "03", gives an empty key.
    return found == kSetKeys.end() || number < 1 || number > 5 ? std::string()
                                                                : found->second + std::to_string(number);
}

// ---------------------------------------------------------------- TpdgPostalReport

TpdgPostalReport::TpdgPostalReport(QWidget* owner) : TPVxDialog(owner)
{
    setObjectName("pdgPostalReport");
    setWindowTitle("Postage Statements");
    auto* body = new QWidget(this);
    body->setGeometry(8, 8, 380, 420);
    rg_postagereports = new QGroupBox(body);
    rg_postagereports->setObjectName("rg_postagereports");
    group_ = new QButtonGroup(this);
    auto* grid = new QGridLayout(rg_postagereports);
    for (int i = 0; i < kMaxItems; ++i) {
        items[i] = new QRadioButton(rg_postagereports);
        // The button's ID is its index in items, which lets Execute use checkedId() directly as an
        // index.
        group_->addButton(items[i], i);
        // Fills columns of 15 from top to bottom: item 17 lands in row 2 of column 1, both counted
        // from 0.
        grid->addWidget(items[i], i % 15, i / 15);
    }
    btnOK = Button(body, "btnOK", "C&ontinue");
    btnCancel = Button(body, "btnCancel", "&Cancel");
    connect(btnOK, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto* column = new QVBoxLayout(body);
    column->addWidget(rg_postagereports);
    column->addLayout(ButtonRow({btnOK, btnCancel}));
    SetDesignSize(400 + kVxExplanationWidth, 440);
}

bool TpdgPostalReport::Execute(bool forms3541, bool forms3602, bool show)
{
    // Without an open list, and further down without any date to offer, the answer is false before
    // a dialog appears. Callers therefore cannot tell this from a cancel.
    if (!dmList)
        return false;
    if (forms3541) {
        setWindowTitle("Postage Statements - 3541");
        rg_postagereports->setTitle("3541s");
    }
    if (forms3602) {
        setWindowTitle("Postage Statements - 3602");
        rg_postagereports->setTitle("3602s");
    }
    const std::vector<std::string> dates = PostalStatementDates(*dmList, forms3541, forms3602, WorkingToday());
    // The dialog is kept between calls, so all 30 buttons are set each time; those past the end of
    // the new list lose their old text and are hidden.
    for (int i = 0; i < kMaxItems; ++i) {
        const bool used = i < static_cast<int>(dates.size());
        items[i]->setText(used ? QString::fromStdString(dates[i]) : QString());
        items[i]->setVisible(used);
    }
    if (dates.empty())
        return false;
    // The first item is preselected. When show is false it is taken without a question.
    items[0]->setChecked(true);
    btnOK->setEnabled(true);
    const bool chosen = !show || exec() == QDialog::Accepted;
    // Only an accepted choice reaches the shared run state; after a cancel, ReportSort and
    // ReportExecute keep their former dates.
    if (chosen) {
        // checkedId() is -1 when no button is checked, which would index before the array, so the
        // first item is used then.
        const int at = group_->checkedId() < 0 ? 0 : group_->checkedId();
        UseStatementCloseDate(items[at]->text().toStdString());
    }
    return chosen;
}

// ---------------------------------------------------------------- TpdgSetChoices

TpdgSetChoices::TpdgSetChoices(QWidget* owner) : TPVxDialog(owner)
{
    setObjectName("pdgSetChoices");
    setWindowTitle("Set Choices");
    auto* body = new QWidget(this);
    body->setGeometry(8, 8, 240, 220);
    rg_setchoice = new QGroupBox("Set Choice", body);
    rg_setchoice->setObjectName("rg_setchoice");
    auto* list = new QVBoxLayout(rg_setchoice);
    for (int i = 0; i < 5; ++i) {
        sets[i] = new QRadioButton(QString("Set %1").arg(i + 1), rg_setchoice);
        list->addWidget(sets[i]);
    }
    btnContinue = Button(body, "btnContinue", "C&ontinue");
    btnCancel = Button(body, "btnCancel", "&Cancel");
    connect(btnContinue, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto* column = new QVBoxLayout(body);
    column->addWidget(rg_setchoice);
    column->addLayout(ButtonRow({btnContinue, btnCancel}));
    SetDesignSize(260 + kVxExplanationWidth, 240);
}

std::string TpdgSetChoices::Execute()
{
    // 1.
    for (QRadioButton* set : sets) {
        // Qt does not let the checked button of an auto-exclusive group be unchecked, so
        // exclusivity is lifted for a moment. Otherwise the choice of the last call would survive
        // in this reused dialog.
        set->setAutoExclusive(false);
        set->setChecked(false);
        set->setAutoExclusive(true);
        set->setVisible(false);
    }
    std::string key;
    bool offered[5] = {};
    // 2.
    if (PdmReports) {
        // FindArchivedReport uses this same dataset. It asks for the set before opening its own
        // rows, and this method closes the dataset again before the dialog is shown.
        TVxFBDataSet& rows = PdmReports->fdsArchiveByReport;
        if (rows.Active())
            rows.Close();
        if (!rows.Transaction().InTransaction())
            rows.Transaction().StartTransaction();
        rows.ParamByName("PARAM1").SetAsString(SetReportID);
        rows.Open();
        if (!rows.Eof() && !rows.FieldByName("REPORT_DATA").IsNull()) {
            // The first row fixes the close date, and reading stops at the first row with another
            // date or report. Only sets of that one close are offered, which relies on its rows
            // lying together.
            const TDateTime close = rows.FieldByName("CLOSE_DATE").AsDateTime();
            for (; !rows.Eof(); rows.Next()) {
                if (rows.FieldByName("ALPHA_REPORT_ID").AsString() != SetReportID ||
                    rows.FieldByName("CLOSE_DATE").AsDateTime() != close)
                    break;
                // Keeps the type of the last row read for this close; it becomes the answer when
                // there is no real choice of sets.
                key = rows.FieldByName("REPORT_TYPE").AsString();
                for (int i = 0; i < 5; ++i)
                    if (key.find("SET" + std::to_string(i + 1)) != std::string::npos)
                        offered[i] = true;
            }
        }
        rows.Close();
    }
    // Counts the offered sets and remembers the lowest. With fewer than two there is nothing to
    // ask, and the stored type goes back as it is, or empty when no row was usable.
    int visible = 0, first = -1;
    for (int i = 0; i < 5; ++i)
        if (offered[i]) {
            ++visible;
            if (first < 0)
                first = i;
        }
    // 3.
    if (visible < 2)
        return key;
    // 4.
    for (int i = 0; i < 5; ++i)
        sets[i]->setVisible(offered[i]);
    sets[first]->setChecked(true);
    // An unattended run does not open the dialog and takes the lowest offered set, which was
    // checked just above.
    const bool ok = TPVxUserData().IsUnattended() || exec() == QDialog::Accepted;
    // 5.
    if (!ok)
        return {};
    // The key is rebuilt from the report's ID. An ID missing from kSetKeys gives an empty key
    // here, which FindArchivedReport treats like a cancel.
    for (int i = 0; i < 5; ++i)
        if (sets[i]->isChecked())
            return ReportSetKey(SetReportID, i + 1);
    return {};
}

// ---------------------------------------------------------------- TpdgSPCForm

TpdgSPCForm::TpdgSPCForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("pdgSPCForm");
    setWindowTitle("Special PostalOne! Cancel");
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Button1 = Button(this, "Button1", "OK");
    Button2 = Button(this, "Button2", "Cancel");
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Job ID", this), 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(new QLabel("Mailing Group ID", this), 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addLayout(ButtonRow({Button1, Button2}), 2, 0, 1, 2);
}

bool TpdgSPCForm::Execute(std::string& jobID, std::string& mailingGroupID)
{
    // Clears the entries of an earlier call. The caller's strings are written only on OK and hold
    // the text exactly as typed, which may be empty.
    Edit1->clear();
    Edit2->clear();
    if (exec() != QDialog::Accepted)
        return false;
    jobID = Edit1->text().toStdString();
    mailingGroupID = Edit2->text().toStdString();
    return true;
}

// ---------------------------------------------------------------- the program's dialogs

bool ChoosePostalReportCloseDate(bool forms3541, bool forms3602, bool show, QWidget* owner)
{
    // The pointer turns null when the dialog is destroyed along with its owner, so the next call
    // makes a new one instead of using a dead object. While the dialog lives, a different owner
    // passed in has no effect.
    static QPointer<TpdgPostalReport> dialog;
    if (!dialog)
        dialog = new TpdgPostalReport(owner);
    return dialog->Execute(forms3541, forms3602, show);
}

std::string ChooseReportSet(const std::string& reportID, QWidget* owner)
{
    static QPointer<TpdgSetChoices> dialog;
    if (!dialog)
        dialog = new TpdgSetChoices(owner);
    // Must be set before Execute, which uses it both to select the rows and to build the returned
    // key.
    dialog->SetReportID = reportID;
    return dialog->Execute();
}
