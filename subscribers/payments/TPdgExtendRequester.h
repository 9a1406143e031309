// TPdgExtendRequester ("Extend Request"): extends a requester (free)
// subscription by one to three years or until a chosen date, from the
// expiration, today or another start, and posts it as a requester
// extension (code 31). TPdgPickDate ("Pick a Date"): a month calendar
// that gives back the picked date.
#pragma once

#include "base/VxCalendar.h"
#include "foundation/forms/VxDialog.h"

#include <functional>
#include <string>

class QCalendarWidget;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TVxInitialsEdit;
class QRadioButton;

// The record group of the dialog.
struct TRequesterRecord {
    int AddressID = 0;
    std::string Name;        // prefix, first, last and suffix joined by single blanks
    TDateTime RenewalDate = 0;
};

// The start kinds, as User.LastRequesterBase stores them.
enum class TRequesterBase { Today, Expire, Choose };

class TPdgExtendRequester : public TPVxDialog {
public:
    explicit TPdgExtendRequester(QWidget* parent = nullptr);

    // The showing's steps for the subscriber.
    void Prepare(const TRequesterRecord& record);
    int ShowFor(const TRequesterRecord& record);

    void ChooseBase(TRequesterBase base);
    void SetOtherStart(TDateTime date);
    // 1, 2 or 3 years; 0: until the "Extend Until" date.
    void ChooseYears(int years);
    void SetUntil(TDateTime date);
    // The initials box's text; OK is enabled only for valid initials.
    void SetInitials(const std::string& initials);
    bool InitialsValid() const;

    TDateTime Start() const { return start_; }
    TDateTime NewExpiration() const { return newExpiration_; }
    TRequesterBase Base() const { return base_; }

    // Remembers the choices and posts; gives the term days.
    int actOKExecute();
    // Posts the extension; PostRequesterExtension of the payment dialog by default.
    std::function<int(int addressId, const std::string& initials, TDateTime newExpireDate, TDateTime baseDate)> Post;

private:
    void Recompute();

    TRequesterRecord record_;
    TRequesterBase base_ = TRequesterBase::Today;
    int years_ = 3;
    TDateTime start_ = 0;
    TDateTime newExpiration_ = 0;
    std::string initials_;
    QLabel* lblRecord_ = nullptr;
    QRadioButton* rbYears_[3] = {};
    QRadioButton* rbUntil_ = nullptr;
    QDateEdit* dtpUntil_ = nullptr;
    QRadioButton* rbExpire_ = nullptr;
    QRadioButton* rbToday_ = nullptr;
    QRadioButton* rbOther_ = nullptr;
    QDateEdit* dtpOther_ = nullptr;
    TVxInitialsEdit* edInitials_ = nullptr;
    QPushButton* ok_ = nullptr;
    bool filling_ = false;
};

class TPdgPickDate : public TPVxDialog {
public:
    explicit TPdgPickDate(QWidget* parent = nullptr);
    // 0: not set (the calendar keeps its own date).
    TDateTime PickedDate = 0;
    // The showing's step.
    void Prepare();
    void Pick(TDateTime date);
    std::string Caption() const;
    void actOKExecute();

private:
    QGroupBox* group_ = nullptr;
    QCalendarWidget* calendar_ = nullptr;
};
