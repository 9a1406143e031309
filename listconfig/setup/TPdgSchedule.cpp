/*
 * Builds two dialogs that edit plain fields: one for publication days and the mailing offset, one
 * for renewal notices and expiration. The caller fills the fields first; showing the dialog copies
 * them into the controls, and OK copies the controls back and accepts. MailingOffset is the
 * exception, as it follows the edits at once, so results count only after an accepted close. In
 * both dialogs loading_ marks the time when the code, not the user, changes the controls, and some
 * change handlers hold back while it is set.
 */
#include "listconfig/setup/TPdgSchedule.h"

#include "listconfig/setup/ListSetupKeys.h"
#include "listconfig/setup/LookupBox.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Indexed by day with Sunday as 0, in step with kDayNames and Days. The accelerator letters differ
// within the week: Sunday takes u and Thursday h, because Saturday has S and Tuesday has T.
const char* const kDayCaptions[] = {"S&unday", "&Monday", "&Tuesday", "&Wednesday", "T&hursday", "&Friday", "&Saturday"};
const char* const kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// The owner becomes the Qt parent and so deletes the button. Auto-default is off so that Enter in
// an edit does not press whichever button comes first.
QPushButton* AddButton(QWidget* owner, QLayout* layout, const char* name, const char* text)
{
    auto* button = new QPushButton(text, owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

}  // namespace

// ---------------------------------------------------------------- schedule

TPdgSchedule::TPdgSchedule(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgSchedule");
    setWindowTitle("Set Schedule");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below

    grpScheduleNP_ = new QGroupBox("&Newspaper Schedule", this);
    grpScheduleNP_->setObjectName("grpScheduleNP");
    auto* npLayout = new QGridLayout(grpScheduleNP_);
    npLayout->addWidget(new QLabel("Frequency:", grpScheduleNP_), 0, 0);
    lcb2cNPFrequency_ = new QComboBox(grpScheduleNP_);
    lcb2cNPFrequency_->setObjectName("lcb2cNPFrequency");
    npLayout->addWidget(lcb2cNPFrequency_, 0, 1, 1, 3);
    grpScheduleSHOPPER_ = new QGroupBox("&Shopper Schedule", this);
    grpScheduleSHOPPER_->setObjectName("grpScheduleSHOPPER");
    auto* shopperLayout = new QGridLayout(grpScheduleSHOPPER_);
    for (int d = 0; d < 7; ++d) {
        npDays_[d] = new QCheckBox(kDayCaptions[d], grpScheduleNP_);
        npDays_[d]->setObjectName(QString("dcb2cNP") + kDayNames[d]);
        // Four days to a row, below the frequency in row 0: Wednesday (3) lands in row 1, column
        // 3, and Thursday (4) in row 2, column 0. The shopper group has no frequency, so its days
        // start at row 0.
        npLayout->addWidget(npDays_[d], 1 + d / 4, d % 4);
        shopperDays_[d] = new QCheckBox(kDayCaptions[d], grpScheduleSHOPPER_);
        shopperDays_[d]->setObjectName(QString("dbcSHOPPER") + kDayNames[d]);
        shopperLayout->addWidget(shopperDays_[d], d / 4, d % 4);
    }
    layout->addWidget(grpScheduleNP_);
    layout->addWidget(grpScheduleSHOPPER_);

    // Kept apart from the group's title because FormActivate puts the kind of publication before
    // it on each show.
    mailingCaption_ = "&Mailing Schedule";
    grpMailingDate_ = new QGroupBox(vxui::ToQt(mailingCaption_), this);
    grpMailingDate_->setObjectName("grpMailingDate");
    auto* mailing = new QHBoxLayout(grpMailingDate_);
    teDays_ = new QLineEdit(grpMailingDate_);
    teDays_->setObjectName("teDays");
    teDays_->setMaxLength(1);
    // The edit holds only the size of the offset, one digit from 0 to 6 or nothing; the sign lives
    // in the two radio buttons.
    teDays_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-6]?"), teDays_));
    rbMinus_ = new QRadioButton("Before", grpMailingDate_);
    rbMinus_->setObjectName("rbMinus");
    rbPlus_ = new QRadioButton("After", grpMailingDate_);
    rbPlus_->setObjectName("rbPlus");
    // The pair may stand with neither chosen (an offset of 0).
    rbMinus_->setAutoExclusive(false);
    rbPlus_->setAutoExclusive(false);
    mailing->addWidget(teDays_);
    mailing->addWidget(new QLabel("day(s)", grpMailingDate_));
    mailing->addWidget(rbMinus_);
    mailing->addWidget(rbPlus_);
    mailing->addWidget(new QLabel("the publication date", grpMailingDate_));
    layout->addWidget(grpMailingDate_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = AddButton(this, buttons, "actOK", "&OK");
    auto* cancel = AddButton(this, buttons, "actCancel", "&Cancel");
    layout->addLayout(buttons);

    QObject::connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // This also fires while the list is being filled, since UpdateDayControls does not look at
    // loading_; FormActivate therefore sets the enabled states once more at its end.
    QObject::connect(lcb2cNPFrequency_, &QComboBox::currentIndexChanged, this, [this] { UpdateDayControls(); });
    QObject::connect(teDays_, &QLineEdit::textChanged, this, [this] { UpdateMailingOffset(); });
    // With auto-exclusion off, each button has to clear the other itself. That comes first because
    // UpdateMailingOffset takes the sign from rbPlus_: with 3 in the edit, a click on Before
    // clears After and gives -3.
    QObject::connect(rbMinus_, &QRadioButton::clicked, this, [this] {
        rbPlus_->setChecked(false);
        UpdateMailingOffset();
    });
    QObject::connect(rbPlus_, &QRadioButton::clicked, this, [this] {
        rbMinus_->setChecked(false);
        UpdateMailingOffset();
    });
    SetDesignSize(600, 340);
}

// Each show loads the controls afresh, so Kind, Days, PublicationFrequency and MailingOffset must
// be set before the dialog is shown.
void TPdgSchedule::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormActivate();
}

void TPdgSchedule::hideEvent(QHideEvent* event)
{
    // From here until the next FormActivate has finished, a change to the controls no longer
    // reaches MailingOffset.
    loading_ = true;
    TPVxDialog::hideEvent(event);
}

void TPdgSchedule::FormActivate()
{
    TPVxDialog::FormActivate();
    loading_ = true;
    FillFrequencies();
    const bool shopper = Kind == 2;
    grpScheduleNP_->setVisible(!shopper);
    grpScheduleNP_->setEnabled(!shopper);
    grpScheduleSHOPPER_->setVisible(shopper);
    grpScheduleSHOPPER_->setEnabled(shopper);
    grpMailingDate_->setTitle(vxui::ToQt((shopper ? "Shopper " : "Newspaper ") + mailingCaption_));
    auto& boxes = shopper ? shopperDays_ : npDays_;
    for (int d = 0; d < 7; ++d) boxes[d]->setChecked(Days[d]);
    // A frequency that is not in the list gives index -1, which leaves the box without a choice;
    // actOKExecute then keeps the old value.
    if (!shopper) lcb2cNPFrequency_->setCurrentIndex(lcb2cNPFrequency_->findData(vxui::ToQt(PublicationFrequency)));
    // The text goes in before the radio buttons: its change handler may check Before for a stored
    // 3, and the next two lines then set the pair from the true sign.
    teDays_->setText(QString::number(std::abs(MailingOffset)));
    rbPlus_->setChecked(MailingOffset > 0);
    rbMinus_->setChecked(MailingOffset < 0);
    // Comes last to override what the list's change handler did during the load. It goes by the
    // stored code, as the frequency box is not set for a shopper, whose days depend on the
    // frequency too.
    EnableDayControls(PublicationFrequency != "O");
    loading_ = false;
}

void TPdgSchedule::FillFrequencies()
{
    FillLookupBox(lcb2cNPFrequency_, "select SCHEDULE_TYPE_ID, SCHEDULE_TYPE from TLKP_SCHEDULE_TYPE", true);
}

// Switches the days of both groups, whichever is visible, together with the mailing offset. Only
// the enabled state changes; checks and text stay as they are.
void TPdgSchedule::EnableDayControls(bool enabled)
{
    for (int d = 0; d < 7; ++d) {
        npDays_[d]->setEnabled(enabled);
        shopperDays_[d]->setEnabled(enabled);
    }
    teDays_->setEnabled(enabled);
    rbMinus_->setEnabled(enabled);
    rbPlus_->setEnabled(enabled);
}

// Goes by the displayed text of the lookup, where FormActivate goes by its code "O"; the two tests
// have to keep meaning the same row.
void TPdgSchedule::UpdateDayControls()
{
    EnableDayControls(lcb2cNPFrequency_->currentText() != "Other");
}

void TPdgSchedule::UpdateMailingOffset()
{
    const std::string text = vxui::FromQt(teDays_->text());
    // An emptied edit is no number: the offset keeps its value.
    if (text.empty()) return;
    int days = IntegerOfText(text);
    // The flag is put back rather than cleared, because this also runs inside FormActivate's load,
    // which must stay marked as loading.
    const bool wasLoading = loading_;
    // A number counts as before the publication date unless After is checked: typing 2 with
    // neither chosen checks Before and gives -2, while with After checked it gives 2.
    if (days != 0 && !rbPlus_->isChecked()) {
        loading_ = true;
        rbMinus_->setChecked(true);
        loading_ = wasLoading;
        days = -days;
    } else if (days == 0) {
        // Zero has no direction, so both buttons are cleared. A digit typed next starts again as
        // Before, even if After was chosen earlier.
        loading_ = true;
        rbMinus_->setChecked(false);
        rbPlus_->setChecked(false);
        loading_ = wasLoading;
    }
    // During a load a stored 3 can arrive here as -3, as After may not be checked yet. Storing
    // that would spoil the value before FormActivate reads its sign.
    if (!loading_) MailingOffset = days;
}

void TPdgSchedule::actOKExecute()
{
    const auto& boxes = Kind == 2 ? shopperDays_ : npDays_;
    // Only the newspaper kind edits the frequency. With no row chosen the current data is empty,
    // and writing it would wipe the stored code.
    if (Kind == 1 && lcb2cNPFrequency_->currentIndex() >= 0)
        PublicationFrequency = vxui::FromQt(lcb2cNPFrequency_->currentData().toString());
    for (int d = 0; d < 7; ++d) Days[d] = boxes[d]->isChecked();
    accept();
}

// ---------------------------------------------------------------- notification schedule

TPdgNotificationSchedule::TPdgNotificationSchedule(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgNotificationSchedule");
    setWindowTitle("Notification and Expiration Schedule");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(9, 9, 9, 32);  // the quick-help switch sits below

    auto* frequency = new QGroupBox("Notification Frequency", this);
    auto* frequencyLayout = new QVBoxLayout(frequency);
    dbclFrequency_ = new QComboBox(frequency);
    dbclFrequency_->setObjectName("dbclFrequency");
    cbLastDay_ = new QCheckBox("Expires on last day of month", frequency);
    cbLastDay_->setObjectName("cbLastDay");
    // An explicitly hidden child stays hidden when the dialog is shown. The box still carries
    // expiresOnLastDayOfMonth from load to OK, so the value comes through unchanged.
    cbLastDay_->setVisible(false);
    frequencyLayout->addWidget(dbclFrequency_);
    frequencyLayout->addWidget(cbLastDay_);
    layout->addWidget(frequency);

    auto* report = new QGroupBox("Notification Report Style", this);
    auto* reportLayout = new QVBoxLayout(report);
    dbclReport_ = new QComboBox(report);
    dbclReport_->setObjectName("dbclReport");
    reportLayout->addWidget(dbclReport_);
    layout->addWidget(report);

    auto* expiration = new QGroupBox("Expiration Schedule", this);
    auto* expirationLayout = new QGridLayout(expiration);
    cbAutoExpire_ = new QCheckBox("Automatically Expire Subscribers", expiration);
    cbAutoExpire_->setObjectName("cbAutoExpire");
    cbMonthlyExpire_ = new QCheckBox("Use Default Monthly Expiration Schedule", expiration);
    cbMonthlyExpire_->setObjectName("cbMonthlyExpire");
    expirationLayout->addWidget(cbAutoExpire_, 0, 0, 1, 3);
    expirationLayout->addWidget(cbMonthlyExpire_, 1, 0, 1, 3);
    // Builds one row of the expiration grid and hands the edit back through the pointer reference.
    // Row 2 fills dayLabels_ 0 and 1, row 3 fills 2 and 3. The change handler uses both edits, so
    // no text may be set until both rows exist.
    auto line = [&](int row, const char* name, const char* before, const char* after, QLineEdit*& edit) {
        dayLabels_[(row - 2) * 2] = new QLabel(before, expiration);
        dayLabels_[(row - 2) * 2 + 1] = new QLabel(after, expiration);
        edit = new QLineEdit(expiration);
        edit->setObjectName(name);
        edit->setMaxLength(2);
        // Allows an empty edit, since the user must be able to clear it before typing;
        // EnableDisableControls blocks OK in the meantime.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,2}"), edit));
        expirationLayout->addWidget(dayLabels_[(row - 2) * 2], row, 0);
        expirationLayout->addWidget(edit, row, 1);
        expirationLayout->addWidget(dayLabels_[(row - 2) * 2 + 1], row, 2);
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { EnableDisableControls(); });
    };
    line(2, "dbeCurrentExpire", "Expire renewing subscriptions", "days after the expire date", dbeCurrentExpire_);
    line(3, "dbeNewExpire", "Expire new subscriptions", "days after the start date", dbeNewExpire_);
    layout->addWidget(expiration);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk_ = AddButton(this, buttons, "actOK", "&OK");
    auto* cancel = AddButton(this, buttons, "actCancel", "&Cancel");
    layout->addLayout(buttons);
    QObject::connect(btnOk_, &QPushButton::clicked, this, [this] { actOKExecute(); });
    QObject::connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    QObject::connect(dbclFrequency_, &QComboBox::currentIndexChanged, this, [this] {
        // Keeps the warning from appearing while the list is filled, and stops
        // CheckManualFrequency from calling itself when it resets the box. The check runs before
        // the states are updated because it may change the frequency they depend on.
        if (loading_) return;
        CheckManualFrequency();
        EnableDisableControls();
    });
    for (auto* box : {cbAutoExpire_, cbMonthlyExpire_})
        QObject::connect(box, &QCheckBox::toggled, this, [this] { EnableDisableControls(); });
    SetDesignSize(620, 400);
}

void TPdgNotificationSchedule::showEvent(QShowEvent* event)
{
    TPVxDialog::showEvent(event);
    FormActivate();
}

void TPdgNotificationSchedule::FormActivate()
{
    TPVxDialog::FormActivate();
    loading_ = true;
    FillLookupBox(dbclFrequency_,
                  "select NOTIFY_FREQUENCY_ID, NOTIFY_FREQUENCY from TLKP_NOTIFY_FREQUENCY order by NOTIFY_FREQUENCY_ID");
    FillLookupBox(dbclReport_,
                  "select NOTIFY_REPORT_ID, NOTIFY_REPORT from TLKP_NOTIFY_REPORT where NOTIFY_REPORT_ID >= 1 "
                  "order by NOTIFY_REPORT_ID");
    dbclFrequency_->setCurrentIndex(dbclFrequency_->findData(Schedule.notifyFrequency));
    dbclReport_->setCurrentIndex(dbclReport_->findData(Schedule.notifyReport));
    dbeCurrentExpire_->setText(QString::number(Schedule.currentSubExpireDays));
    dbeNewExpire_->setText(QString::number(Schedule.newSubExpireDays));
    cbLastDay_->setChecked(Schedule.expiresOnLastDayOfMonth);
    cbAutoExpire_->setChecked(Schedule.automaticExpiration);
    cbMonthlyExpire_->setChecked(Schedule.useDefaultMonthlySchedule);
    loading_ = false;
    // Needed because the frequency handler did nothing during the load, so the states have not yet
    // followed the final choice.
    EnableDisableControls();
}

// Returns 0 when no row is chosen, which the rest of the class treats as neither manual (1) nor 4.
int TPdgNotificationSchedule::ChosenFrequency() const
{
    return dbclFrequency_->currentIndex() >= 0 ? dbclFrequency_->currentData().toInt() : 0;
}

// For a newspaper frequency of "O" it puts any choice other than 1 back to 1 and tells the user
// why. Other newspaper frequencies leave the choice alone.
void TPdgNotificationSchedule::CheckManualFrequency()
{
    if (Schedule.newspaperFrequency != "O" || ChosenFrequency() == 1) return;
    loading_ = true;
    dbclFrequency_->setCurrentIndex(dbclFrequency_->findData(1));
    loading_ = false;
    vxui::MessageDlg("You are only allowed to set your renewal notification frequency to Manual, because your "
                     "newspaper publication frequency is set to other.",
                     vxui::MsgDlgType::mtWarning, vxui::mbOK, this);
}

// Derives every enabled state from the frequency and the checks, and changes no values. It can
// therefore run at any time, even on half-loaded controls.
void TPdgNotificationSchedule::EnableDisableControls()
{
    const int frequency = ChosenFrequency();
    if (frequency == 1) {
        cbLastDay_->setEnabled(false);
        cbAutoExpire_->setEnabled(false);
        cbMonthlyExpire_->setEnabled(false);
    } else {
        cbAutoExpire_->setEnabled(true);
        cbLastDay_->setEnabled(frequency == 4);
        // The default monthly schedule can be chosen only at frequency 4 and with automatic
        // expiration on. Leaving 4 disables the box but does not uncheck it.
        cbMonthlyExpire_->setEnabled(frequency == 4 && cbAutoExpire_->isChecked());
    }
    // Reads the enabled state set just above, so it must follow it. At frequency 4 with both boxes
    // checked the day counts are off; at 2 with the same checks they are on, as the monthly box
    // then no longer counts.
    const bool days = cbAutoExpire_->isChecked() && cbAutoExpire_->isEnabled() &&
                      (frequency != 4 || !cbMonthlyExpire_->isChecked());
    dbeCurrentExpire_->setEnabled(days);
    dbeNewExpire_->setEnabled(days);
    for (auto* label : dayLabels_) label->setEnabled(days);
    const bool empty =
        dbeCurrentExpire_->text().trimmed().isEmpty() || dbeNewExpire_->text().trimmed().isEmpty();
    // An empty day count blocks OK only while the counts are in use.
    btnOk_->setEnabled(!(days && empty));
}

void TPdgNotificationSchedule::actOKExecute()
{
    // A disabled button sends no click; this holds the same rule for a direct call.
    if (!btnOk_->isEnabled()) return;
    Schedule.notifyFrequency = ChosenFrequency();
    // The report style keeps its old value when nothing is chosen, whereas the frequency above
    // becomes 0.
    if (dbclReport_->currentIndex() >= 0) Schedule.notifyReport = dbclReport_->currentData().toInt();
    Schedule.currentSubExpireDays = IntegerOfText(vxui::FromQt(dbeCurrentExpire_->text().trimmed()));
    Schedule.newSubExpireDays = IntegerOfText(vxui::FromQt(dbeNewExpire_->text().trimmed()));
    Schedule.expiresOnLastDayOfMonth = cbLastDay_->isChecked();
    // Checks are stored as they stand, even from disabled boxes: at frequency 1 a checked
    // cbAutoExpire_ is still written as true, so readers have to look at the frequency as well.
    Schedule.automaticExpiration = cbAutoExpire_->isChecked();
    Schedule.useDefaultMonthlySchedule = cbMonthlyExpire_->isChecked();
    accept();
}
