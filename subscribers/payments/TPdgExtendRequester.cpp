// The requester extension and the date picker (see TPdgExtendRequester.h).
#include "subscribers/payments/TPdgExtendRequester.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/EVxFBError.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/payments/TPdgAddPayment.h"
#include "subscribers/payments/VxInitialsEdit.h"
#include "subscribers/record/VxDialogSize.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDate ToQDate(TDateTime date)
{
    const VxDateParts p = DecodeDate(date > 0 ? date : WorkingToday());
    return QDate(p.year, p.month, p.day);
}

TDateTime FromQDate(const QDate& date) { return EncodeDate(date.year(), date.month(), date.day()); }

}  // namespace

TPdgExtendRequester::TPdgExtendRequester(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgExtendRequester");
    setWindowTitle("Extend Request");
    auto* layout = new QVBoxLayout(this);
    auto* by = new QGroupBox("Extend By", this);
    auto* byLayout = new QVBoxLayout(by);
    const char* captions[] = {"&1 Year", "&2 Years", "&3 Years"};
    for (int i = 2; i >= 0; --i) {
        rbYears_[i] = new QRadioButton(captions[i], by);
        byLayout->addWidget(rbYears_[i]);
        QObject::connect(rbYears_[i], &QRadioButton::clicked, this, [this, i] { ChooseYears(i + 1); });
    }
    rbUntil_ = new QRadioButton("&Extend Until:", by);
    dtpUntil_ = new QDateEdit(by);
    dtpUntil_->setDisplayFormat("MM/dd/yyyy");
    auto* until = new QHBoxLayout;
    until->addWidget(rbUntil_);
    until->addWidget(dtpUntil_);
    byLayout->addLayout(until);
    layout->addWidget(by);
    auto* recordBox = new QGroupBox("Record", this);
    lblRecord_ = new QLabel(recordBox);
    (new QVBoxLayout(recordBox))->addWidget(lblRecord_);
    layout->addWidget(recordBox);
    auto* from = new QGroupBox("Extend Request From", this);
    auto* fromLayout = new QVBoxLayout(from);
    rbExpire_ = new QRadioButton("E&xpiration", from);
    rbToday_ = new QRadioButton("&Today", from);
    rbOther_ = new QRadioButton("Other:", from);
    dtpOther_ = new QDateEdit(from);
    dtpOther_->setDisplayFormat("MM/dd/yyyy");
    fromLayout->addWidget(rbExpire_);
    fromLayout->addWidget(rbToday_);
    auto* other = new QHBoxLayout;
    other->addWidget(rbOther_);
    other->addWidget(dtpOther_);
    fromLayout->addLayout(other);
    layout->addWidget(from);
    auto* initials = new QFormLayout;
    edInitials_ = new TVxInitialsEdit(this);
    edInitials_->setObjectName("dbeInitials");
    initials->addRow("Initials:", edInitials_);
    layout->addLayout(initials);
    auto* buttons = new QHBoxLayout;
    ok_ = new QPushButton("&OK", this);
    ok_->setObjectName("btnOK");
    auto* ok = ok_;
    auto* cancel = new QPushButton("&Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    QObject::connect(rbUntil_, &QRadioButton::clicked, this, [this] { ChooseYears(0); });
    QObject::connect(dtpUntil_, &QDateEdit::dateChanged, this, [this] {
        if (!filling_) SetUntil(FromQDate(dtpUntil_->date()));
    });
    QObject::connect(rbExpire_, &QRadioButton::clicked, this, [this] { ChooseBase(TRequesterBase::Expire); });
    QObject::connect(rbToday_, &QRadioButton::clicked, this, [this] { ChooseBase(TRequesterBase::Today); });
    QObject::connect(rbOther_, &QRadioButton::clicked, this, [this] { ChooseBase(TRequesterBase::Choose); });
    QObject::connect(dtpOther_, &QDateEdit::dateChanged, this, [this] {
        if (!filling_) SetOtherStart(FromQDate(dtpOther_->date()));
    });
    edInitials_->OnChange = [this] { SetInitials(edInitials_->GetText()); };
    QObject::connect(ok, &QPushButton::clicked, this, [this] {
        if (InitialsValid()) actOKExecute();
    });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(vxui::mrCancel); });
    Post = [this](int id, const std::string& initials, TDateTime expires, TDateTime base) {
        std::unique_ptr<TPdgAddPayment> own;
        TPdgAddPayment* payments = dgAddPayment;
        if (!payments) {
            own = std::make_unique<TPdgAddPayment>(this);
            payments = own.get();
        }
        // The new date was chosen from the expiration shown.
        return payments->PostRequesterExtension(id, initials, expires, base, record_.RenewalDate);
    };
    FitDialogToContents(*this, 600, 520);
}

void TPdgExtendRequester::Prepare(const TRequesterRecord& record)
{
    record_ = record;
    lblRecord_->setText(vxui::ToQt("Expires: " + (record.RenewalDate > 0 ? DateToStrUS(record.RenewalDate) : "") +
                                   "\nID: " + std::to_string(record.AddressID) + "\nName: " + record.Name));
    const std::string last = ConfigTree ? GetConfigString("User.LastRequesterBase") : std::string();
    years_ = 3;
    rbYears_[2]->setChecked(true);
    ChooseBase(last == "Expire" ? TRequesterBase::Expire : last == "Choose" ? TRequesterBase::Choose
                                                                            : TRequesterBase::Today);
    edInitials_->SetText(ConfigTree ? GetConfigString("User.Initials") : std::string());
    SetInitials(edInitials_->GetText());
    edInitials_->setFocus();
}

int TPdgExtendRequester::ShowFor(const TRequesterRecord& record)
{
    Prepare(record);
    return exec();
}

void TPdgExtendRequester::ChooseBase(TRequesterBase base)
{
    base_ = base;
    filling_ = true;
    rbExpire_->setChecked(base == TRequesterBase::Expire);
    rbToday_->setChecked(base == TRequesterBase::Today);
    rbOther_->setChecked(base == TRequesterBase::Choose);
    dtpOther_->setEnabled(base == TRequesterBase::Choose);
    if (base == TRequesterBase::Today) {
        start_ = WorkingToday();
    } else if (base == TRequesterBase::Expire) {
        start_ = record_.RenewalDate > 0 ? DateOf(record_.RenewalDate) : WorkingToday();
    } else {
        const TDateTime remembered = ConfigTree ? StrToDateLenient(GetConfigString("User.LastPaymentDate")) : 0;
        start_ = remembered > 0 ? DateOf(remembered) : WorkingToday();
        dtpOther_->setDate(ToQDate(start_));
    }
    filling_ = false;
    Recompute();
}

void TPdgExtendRequester::SetOtherStart(TDateTime date)
{
    start_ = DateOf(date);
    Recompute();
}

void TPdgExtendRequester::ChooseYears(int years)
{
    years_ = years;
    dtpUntil_->setEnabled(years == 0);
    if (years == 0) rbUntil_->setChecked(true);
    else rbYears_[years - 1]->setChecked(true);
    Recompute();
}

void TPdgExtendRequester::SetUntil(TDateTime date)
{
    if (years_ != 0) return;
    newExpiration_ = DateOf(date);
}

void TPdgExtendRequester::SetInitials(const std::string& initials)
{
    initials_ = initials;
    if (edInitials_->GetText() != initials) edInitials_->SetText(initials);
    ok_->setEnabled(InitialsValid());
}

bool TPdgExtendRequester::InitialsValid() const { return edInitials_->GetValid(); }

void TPdgExtendRequester::Recompute()
{
    if (years_ == 0) return;
    newExpiration_ = AddMonthsClamped(12 * years_, start_);
    filling_ = true;
    dtpUntil_->setDate(ToQDate(newExpiration_));
    filling_ = false;
}

int TPdgExtendRequester::actOKExecute()
{
    if (!InitialsValid()) return 0;
    if (ConfigTree) {
        SetConfigString("User.Initials", initials_);
        const char* kinds[] = {"Today", "Expire", "Choose"};
        SetConfigString("User.LastRequesterBase", kinds[static_cast<int>(base_)]);
        if (base_ == TRequesterBase::Choose) SetConfigString("User.LastPaymentDate", DateToStrUS(start_));
    }
    int days = 0;
    try {
        days = Post(record_.AddressID, initials_, newExpiration_, start_);
    } catch (const EVxFBRowChanged& e) {
        vxui::MessageDlg(e.what(), vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
        done(vxui::mrCancel);
        return 0;
    }
    done(vxui::mrOk);
    return days;
}

TPdgPickDate::TPdgPickDate(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgPickDate");
    setWindowTitle("Pick a Date");
    auto* layout = new QVBoxLayout(this);
    group_ = new QGroupBox(this);
    calendar_ = new QCalendarWidget(group_);
    calendar_->setObjectName("calendar");
    (new QVBoxLayout(group_))->addWidget(calendar_);
    layout->addWidget(group_);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton("&OK", this);
    auto* cancel = new QPushButton("&Cancel", this);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    QObject::connect(calendar_, &QCalendarWidget::selectionChanged, this,
                     [this] { group_->setTitle(vxui::ToQt(Caption())); });
    QObject::connect(calendar_, &QCalendarWidget::activated, this, [this] { actOKExecute(); });
    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { done(vxui::mrCancel); });
    FitDialogToContents(*this, 560, 371);
}

void TPdgPickDate::Prepare()
{
    if (PickedDate != 0) calendar_->setSelectedDate(ToQDate(PickedDate));
    group_->setTitle(vxui::ToQt(Caption()));
}

void TPdgPickDate::Pick(TDateTime date) { calendar_->setSelectedDate(ToQDate(date)); }

std::string TPdgPickDate::Caption() const { return DateToStrUS(FromQDate(calendar_->selectedDate())); }

void TPdgPickDate::actOKExecute()
{
    PickedDate = FromQDate(calendar_->selectedDate());
    done(vxui::mrOk);
}
