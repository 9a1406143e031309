#include "listconfig/billing/TPdgCloseContractor.h"

#include "closeissue/run/CloseIssueRules.h"
#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "listconfig/billing/ContractorBilling.h"
#include "listconfig/carriers/CarrierRules.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/TPdmList.h"
#include "session/list/VxMainConfig.h"
#include "session/seams/VxNeighbourServices.h"
#include "session/seams/VxStatusProgress.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr const char* kDayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr int kOtherPeriod = 6;
const char* const kLastBillKey = "List.Contractor.Billing.LastBillDate";

QDate ToQDate(TDateTime date)
{
    const VxDateParts parts = DecodeDate(date);
    return QDate(parts.year, parts.month, parts.day);
}

TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

}  // namespace

TPdgCloseContractor::TPdgCloseContractor(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgCloseContractor");
    setWindowTitle("Bill Contractor");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);
    auto* group = new QGroupBox("Contractor Billing Schedule", this);
    auto* grid = new QGridLayout(group);
    Label4 = new QLabel(group);
    Label4->setObjectName("Label4");
    grid->addWidget(Label4, 0, 0, 1, 2);
    cb_cbf = new QCheckBox("Carry Balance Forward:", group);
    cb_cbf->setObjectName("cb_cbf");
    cb_cbf->setLayoutDirection(Qt::RightToLeft);
    grid->addWidget(cb_cbf, 1, 0, 1, 2, Qt::AlignLeft);
    const char* captions[] = {"1 Week:", "2 Weeks:", "4 Weeks:", "Twice Monthly:", "Monthly:", "Other:"};
    const char* names[] = {"cb_1week", "cb_2week", "cb_4week", "cb_2mnth", "cb_1mnth", "cb_other"};
    const char* labels[] = {"Label2", "Label3", "Label5", "Label6", "Label7"};
    for (int i = 0; i < 6; ++i) {
        periodButtons[i] = new QRadioButton(captions[i], group);
        periodButtons[i]->setObjectName(names[i]);
        grid->addWidget(periodButtons[i], i + 2, 0);
        if (i < 5) {
            dateLabels[i] = new QLabel(group);
            dateLabels[i]->setObjectName(labels[i]);
            grid->addWidget(dateLabels[i], i + 2, 1);
        }
    }
    DateTimePicker1 = new QDateEdit(group);
    DateTimePicker1->setObjectName("DateTimePicker1");
    DateTimePicker1->setDisplayFormat("MM/dd/yyyy");
    DateTimePicker1->setCalendarPopup(true);
    grid->addWidget(DateTimePicker1, 7, 1);
    grid->setRowStretch(8, 1);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    bbtn_CloseBill = new QPushButton("Close &Bill", this);
    bbtn_CloseBill->setObjectName("actCloseBill");
    bttn_cancel = new QPushButton("&Cancel", this);
    bttn_cancel->setObjectName("actCancel");
    buttons->addStretch();
    buttons->addWidget(bbtn_CloseBill);
    buttons->addWidget(bttn_cancel);
    layout->addLayout(buttons);
    QObject::connect(bbtn_CloseBill, &QPushButton::clicked, this, [this] { CloseBill(); });
    QObject::connect(bttn_cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
    SetDesignSize(520, 390);
}

TDateTime TPdgCloseContractor::NextIssueAfter(TDateTime limit)
{
    if (Trim(GetConfigString("List.Newspaper.Schedule.Frequency")) == "O") return 0;  // no fixed schedule
    closeissue::TWeekdayFlags newspaper {}, shopper {};
    for (std::size_t i = 0; i < 7; ++i) {
        newspaper[i] = GetConfigBool(std::string("List.Newspaper.Schedule.Days.") + kDayNames[i]);
        shopper[i] = GetConfigBool(std::string("List.Shopper.Schedule.Days.") + kDayNames[i]);
    }
    const closeissue::TNextIssue next = closeissue::FindNextIssue(
        limit, GetConfigInt("List.Newspaper.Type"), newspaper, GetConfigBool("List.Shopper.Enabled"), shopper);
    const std::string& date = !next.newspaperDate.empty() ? next.newspaperDate : next.shopperDate;
    return date.empty() ? 0 : StrToDateLenient(date);
}

TDateTime TPdgCloseContractor::LastBillKey()
{
    const std::string key = GetConfigString(kLastBillKey);
    return key.empty() ? 0 : StrToDateLenient(key);
}

void TPdgCloseContractor::SetLastBillKey(TDateTime date)
{
    SetConfigString(kLastBillKey, date > 0 ? DateToISO(date) : std::string());
}

bool TPdgCloseContractor::Prepare()
{
    TContractorBilling billing(dmList->dbcList, dmList->ibtList);
    billing.NormaliseBillMarkers();
    const TDateTime base = billing.BaseDate(LastBillKey());
    const std::string lastClose = GetConfigString("List.LastCloseIssueDate");
    TDateTime limit = lastClose.empty() ? base : StrToDateLenient(lastClose);
    if (const TDateTime next = NextIssueAfter(limit); next > 0) limit = next;
    if (base <= EncodeDate(1980, 1, 1) || base + 7 > limit) {
        vxui::MessageDlg(kNothingToBill, vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return false;
    }
    for (int i = 0; i < 5; ++i) {
        dateLabels[i]->clear();
        dateLabels[i]->hide();
        periodButtons[i]->hide();
    }
    lastBillDate_ = LastBillKey() > 0 ? LastBillKey() : base;
    Label4->setText(vxui::ToQt("Last BILL Date: " + DateToStrUS(lastBillDate_)));
    endDates_ = BillEndDates(lastBillDate_);
    const auto dates = endDates_.InOrder();
    for (int i = 0; i < 5; ++i)
        if (dates[i] <= limit) {
            periodButtons[i]->show();
            dateLabels[i]->show();
            dateLabels[i]->setText(vxui::ToQt(DateToStrUS(dates[i])));
        }
    const int frequency = GetConfigInt("List.Contractor.Billing.Frequency");
    for (int i = 0; i < 6; ++i) periodButtons[i]->setAutoExclusive(false);
    for (int i = 0; i < 6; ++i) periodButtons[i]->setChecked(frequency == i + 1);
    for (int i = 0; i < 6; ++i) periodButtons[i]->setAutoExclusive(true);
    cb_cbf->setChecked(GetConfigBool("List.Contractor.Billing.CarryBalanceForward"));
    DateTimePicker1->setDate(ToQDate(lastBillDate_ + 1));
    SetConfigString("List.Contractor.Billing.Rollback.LastBillDate", "");
    return true;
}

bool TPdgCloseContractor::Execute()
{
    if (!Prepare()) return false;
    if (parentWidget()) move(parentWidget()->window()->geometry().center() - rect().center());
    return exec() == QDialog::Accepted;
}

int TPdgCloseContractor::ChosenPeriod(TDateTime& end) const
{
    const auto dates = endDates_.InOrder();
    for (int i = 0; i < 6; ++i) {
        if (!periodButtons[i]->isChecked()) continue;
        if (i + 1 == kOtherPeriod) {
            end = FromQDate(DateTimePicker1->date());
            return kOtherPeriod;
        }
        // A period beyond the next issue stays hidden even when the key names it.
        if (periodButtons[i]->isHidden()) return 0;
        end = dates[i];
        return i + 1;
    }
    return 0;
}

void TPdgCloseContractor::CloseBill()
{
    const std::unique_ptr<IVxStatusProgress> progress = NewStatusProgress();
    CloseBill(*progress);
}

void TPdgCloseContractor::CloseBill(IVxStatusProgress& progress)
{
    TBillPeriod period;
    const int chosen = ChosenPeriod(period.end);
    if (chosen == 0) {
        vxui::MessageDlg(kNoPeriod, vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        return;
    }
    bbtn_CloseBill->setEnabled(false);
    bttn_cancel->setEnabled(false);
    progress.SetIsCancelled(false);
    progress.SetSecondLabelVisible(true);
    progress.SetOnCancel([&progress] { progress.SetIsCancelled(true); });
    progress.SetTask("Closing Contractor");
    progress.SetMax(4);
    progress.SetProgress(0);
    progress.Show();
    progress.AddProgress("Setup the files");
    period.decimals = DealerMoneyDecimals(GetConfigInt("List.Dealer.Edit.DecimalPlaces"));
    period.start = lastBillDate_;
    period.carryForward = cb_cbf->isChecked();
    SetConfigInt("List.Contractor.Billing.Frequency", chosen);
    SetConfigBool("List.Contractor.Billing.CarryBalanceForward", period.carryForward);
    TContractorBilling billing(dmList->dbcList, dmList->ibtList);
    bool saved = false;
    try {
        saved = billing.CloseBill(period, progress);
    } catch (...) {
        // Nothing of a failed bill stays pending for a later commit.
        if (dmList->ibtList.InTransaction()) dmList->ibtList.Rollback();
        progress.Hide();
        bbtn_CloseBill->setEnabled(true);
        bttn_cancel->setEnabled(true);
        throw;
    }
    if (saved) {
        // After the commit, so that a failed commit leaves the last bill date as it was.
        SetLastBillKey(period.end);
        if (IReportService* reports = NeighbourServices().reports) reports->RunReport("BC_RT", "2", "", period.end);
    }
    progress.Hide();
    bbtn_CloseBill->setEnabled(true);
    bttn_cancel->setEnabled(true);
    done(saved ? QDialog::Accepted : QDialog::Rejected);
}

void TPdgCloseContractor::actCancelExecute() { done(QDialog::Rejected); }
