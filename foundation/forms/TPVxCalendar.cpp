/*
 * Lets the user pick a date in a modal-style dialog that takes and returns it as text. Showing the
 * dialog runs Prepare, which reads Title, Required and Text, so callers set these beforehand.
 * Picking a day and ticking "No date" exclude each other: both paths update the actNoDate_ action
 * and the label, and that action's checked state decides what OK writes. Text changes on OK alone;
 * Cancel leaves it as it came in.
 */
#include "foundation/forms/TPVxCalendar.h"

#include "foundation/text/VxDateTime.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Keeps the calendar day only; a time of day in the value is dropped.
QDate DateTimeToQDate(TDateTime value)
{
    const VxDateParts parts = DecodeDate(value);
    return QDate(parts.year, parts.month, parts.day);
}

TDateTime QDateToDateTime(const QDate& date)
{
    return EncodeDate(date.year(), date.month(), date.day());
}

namespace {

QPushButton* ButtonFor(QAction* action, QWidget* parent, const char* name)
{
    auto* button = new QPushButton(action->text(), parent);
    button->setObjectName(name);
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    // A QPushButton does not follow a QAction by itself, so its enabled state is copied whenever
    // the action changes.
    QObject::connect(action, &QAction::changed, button, [button, action] { button->setEnabled(action->isEnabled()); });
    return button;
}

}  // namespace

TPVxCalendar::TPVxCalendar(QWidget* parent) : QDialog(parent)
{
    setObjectName("PVxCalendar");
    setWindowTitle(QStringLiteral("Date Chooser"));
    resize(264, 289);

    gbDate_ = new QGroupBox(QStringLiteral("Date"), this);
    gbDate_->setObjectName("gbDate");
    mcDate_ = new QCalendarWidget(gbDate_);
    mcDate_->setObjectName("mcDate");
    mcDate_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    lblDate_ = new QLabel(gbDate_);
    lblDate_->setObjectName("lblDate");

    actNoDate_ = new QAction(QStringLiteral("No date"), this);
    actNoDate_->setObjectName("actNoDate");
    actNoDate_->setCheckable(true);
    cbNoDate_ = new QCheckBox(actNoDate_->text(), gbDate_);
    cbNoDate_->setObjectName("cbNoDate");
    // The box and the action are kept in step both ways. A click toggles the box and triggers the
    // action, which toggles as well and sets the box to the same state. This does not loop,
    // because setChecked does not emit clicked.
    connect(cbNoDate_, &QCheckBox::clicked, actNoDate_, &QAction::trigger);
    connect(actNoDate_, &QAction::toggled, cbNoDate_, &QCheckBox::setChecked);
    connect(actNoDate_, &QAction::changed, cbNoDate_, [this] { cbNoDate_->setEnabled(actNoDate_->isEnabled()); });
    // triggered comes from a user's click and not from setChecked, so code that changes the action
    // itself must also call ShowDate, as Prepare and CalendarPicked do.
    connect(actNoDate_, &QAction::triggered, this, [this] { actNoDateExecute(); });

    actOK_ = new QAction(QStringLiteral("&OK"), this);
    actOK_->setObjectName("actOK");
    connect(actOK_, &QAction::triggered, this, [this] { actOKExecute(); });
    actCancel_ = new QAction(QStringLiteral("&Cancel"), this);
    actCancel_->setObjectName("actCancel");
    connect(actCancel_, &QAction::triggered, this, [this] { actCancelExecute(); });

    connect(mcDate_, &QCalendarWidget::clicked, this, [this] { CalendarPicked(); });
    connect(mcDate_, &QCalendarWidget::activated, this, [this] { CalendarPicked(); });
    connect(mcDate_, &QCalendarWidget::selectionChanged, this, [this] {
        // selectionChanged also fires when Prepare sets the date. The focus test lets selection by
        // keyboard count as a pick while ignoring a change made by code when the calendar is not
        // focused.
        if (mcDate_->hasFocus())
            CalendarPicked();
    });

    auto* dateLayout = new QVBoxLayout(gbDate_);
    dateLayout->addWidget(mcDate_);
    auto* row = new QHBoxLayout;
    row->addWidget(lblDate_, 1);
    row->addWidget(cbNoDate_);
    dateLayout->addLayout(row);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    QPushButton* ok = ButtonFor(actOK_, this, "btnOK");
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(ButtonFor(actCancel_, this, "btnCancel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(gbDate_);
    layout->addLayout(buttons);
}

QDate TPVxCalendar::CalendarDate() const
{
    return mcDate_->selectedDate();
}

void TPVxCalendar::ShowDate(bool shown)
{
    lblDate_->setText(shown ? vxui::ToQt(DateToStrUS(QDateToDateTime(CalendarDate()))) : QString());
}

void TPVxCalendar::showEvent(QShowEvent* event)
{
    // Filled in before the base class handles the event, so the dialog appears with its date and
    // label in place.
    Prepare();
    QDialog::showEvent(event);
}

void TPVxCalendar::Prepare()
{
    gbDate_->setTitle(Trim(Title).empty() ? QStringLiteral("Date") : vxui::ToQt(Title));
    // Yields 0 when the text holds no readable date, which the next step uses to choose the
    // starting day.
    const TDateTime entered = StrToDateLenient(Text);
    // No readable date starts the calendar at today.
    const TDateTime start = entered != 0 ? entered : WorkingToday();
    // The date is set before the "No date" state and the label, because ShowDate reads it back
    // from the calendar and the branches below have the last word on whether a date is shown.
    mcDate_->setSelectedDate(DateTimeToQDate(start));
    // Three cases: a required date locks "No date" off; text such as "03/15/2024" leaves it
    // available but unticked; blank text ticks it and empties the label, though the calendar still
    // stands at today.
    if (Required) {
        actNoDate_->setEnabled(false);
        actNoDate_->setChecked(false);
        ShowDate(true);
    } else if (!Trim(Text).empty()) {
        actNoDate_->setEnabled(true);
        actNoDate_->setChecked(false);
        ShowDate(true);
    } else {
        actNoDate_->setEnabled(true);
        actNoDate_->setChecked(true);
        ShowDate(false);
    }
}

void TPVxCalendar::CalendarPicked()
{
    // Choosing a day takes back an earlier "No date"; the toggled signal unticks the box.
    actNoDate_->setChecked(false);
    ShowDate(true);
}

void TPVxCalendar::actNoDateExecute()
{
    // The action has already switched when this runs, so checked means the user has just chosen
    // "No date" and the label is emptied. Unticking brings back the calendar's date.
    ShowDate(!actNoDate_->isChecked());
}

void TPVxCalendar::actOKExecute()
{
    // Required is tested again here, so an empty text cannot be returned when a date must be
    // chosen.
    if (!Required && actNoDate_->isChecked())
        Text.clear();
    else
        Text = DateToStrUS(QDateToDateTime(CalendarDate()));
    accept();
}

void TPVxCalendar::actCancelExecute()
{
    reject();
}
