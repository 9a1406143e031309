// TPVxCalendar: the date chooser. Screens open it to pick a date or, when
// a date is not required, "No date"; the date goes in and comes back as
// the text "mm/dd/yyyy" (empty for no date).
#pragma once

#include "base/VxCalendar.h"

#include <QDate>
#include <QDialog>

#include <string>

class QAction;
class QCalendarWidget;
class QCheckBox;
class QGroupBox;
class QLabel;

QDate DateTimeToQDate(TDateTime value);
TDateTime QDateToDateTime(const QDate& date);

class TPVxCalendar : public QDialog {
public:
    explicit TPVxCalendar(QWidget* parent = nullptr);

    std::string Title;     // caption of the date group; blank gives "Date"
    bool Required = false;  // a date must be chosen
    std::string Text;      // "mm/dd/yyyy" on entry and on return; empty: no date

    // The calendar's date as the label shows it.
    QDate CalendarDate() const;

    void actOKExecute();
    void actCancelExecute();
    void actNoDateExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Prepare();
    void CalendarPicked();
    void ShowDate(bool shown);

    QGroupBox* gbDate_ = nullptr;
    QCalendarWidget* mcDate_ = nullptr;
    QLabel* lblDate_ = nullptr;
    QCheckBox* cbNoDate_ = nullptr;
    QAction* actNoDate_ = nullptr;
    QAction* actOK_ = nullptr;
    QAction* actCancel_ = nullptr;
};
