// The two schedule dialogs of the Configure List dialog. TPdgSchedule ("Set
// Schedule") edits the newspaper schedule (frequency, weekdays, mailing
// offset) or the shopper schedule (weekdays, mailing offset);
// TPdgNotificationSchedule edits how renewals are noticed and subscriptions
// expired. Both work on values the Configure List dialog holds, which it
// writes only when it saves.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <array>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// Sunday to Saturday.
using TWeekdays = std::array<bool, 7>;

struct TPublicationSchedule {
    std::string frequency;  // newspaper only: "D", "W", "M" or "O" (Other)
    int mailingOffset = 0;  // days: negative before the publication date, positive after
    TWeekdays days {};
    bool operator==(const TPublicationSchedule&) const = default;
};

struct TNotifySchedule {
    std::string newspaperFrequency;  // a copy of the pending newspaper frequency; not saved from here
    int notifyFrequency = 0;         // 1 Manual, 2 weekly, 3 every two weeks, 4 monthly
    bool expiresOnLastDayOfMonth = false;
    int notifyReport = 0;            // 1 Print to Mail
    bool automaticExpiration = false;
    bool useDefaultMonthlySchedule = false;  // stored inverted
    int currentSubExpireDays = 0;
    int newSubExpireDays = 0;
    bool operator==(const TNotifySchedule&) const = default;
};

class TPdgSchedule : public TPVxDialog {
public:
    explicit TPdgSchedule(QWidget* parent = nullptr);

    int Kind = 1;  // 1 newspaper, 2 shopper
    int MailingOffset = 0;
    std::string PublicationFrequency;
    TWeekdays Days {};

    void FormActivate() override;
    void actOKExecute();
    void UpdateDayControls();
    void UpdateMailingOffset();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void FillFrequencies();
    void EnableDayControls(bool enabled);

    QGroupBox *grpScheduleNP_ = nullptr, *grpScheduleSHOPPER_ = nullptr, *grpMailingDate_ = nullptr;
    QComboBox* lcb2cNPFrequency_ = nullptr;
    std::array<QCheckBox*, 7> npDays_ {}, shopperDays_ {};
    QLineEdit* teDays_ = nullptr;
    QRadioButton *rbMinus_ = nullptr, *rbPlus_ = nullptr;
    std::string mailingCaption_;
    bool loading_ = true;
};

class TPdgNotificationSchedule : public TPVxDialog {
public:
    explicit TPdgNotificationSchedule(QWidget* parent = nullptr);

    TNotifySchedule Schedule;

    void FormActivate() override;
    void actOKExecute();
    void CheckManualFrequency();
    void EnableDisableControls();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int ChosenFrequency() const;

    QComboBox *dbclFrequency_ = nullptr, *dbclReport_ = nullptr;
    QCheckBox *cbLastDay_ = nullptr, *cbAutoExpire_ = nullptr, *cbMonthlyExpire_ = nullptr;
    QLineEdit *dbeCurrentExpire_ = nullptr, *dbeNewExpire_ = nullptr;
    std::array<QLabel*, 4> dayLabels_ {};
    QPushButton* btnOk_ = nullptr;
    bool loading_ = false;
};
