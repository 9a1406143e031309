/*
 * Builds the modal dialog that asks for the kinds of a totals report, and installs it behind the
 * report's AskTotalsCrossTabs hook. The lists are filled from the report's own caption functions,
 * so an item's position is the kind number handed back. Execute resets the lists, runs the dialog
 * and turns the list positions into a choice; the button handlers just end the modal loop with
 * accepted or rejected. Without a call to InstallTotalsCrossTabsDialog the report has no dialog to
 * open.
 */
#include "reports/gather/totals/TPdgTotalsCrossTabs.h"

#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Items are added in kind order from 0, and CurrentChoice later returns the position as the kind.
// Sorting the list or inserting an entry would therefore shift the report's kinds.
QComboBox* FilledList(QWidget* parent, int count, const char* (*caption)(int))
{
    auto* box = new QComboBox(parent);
    for (int i = 0; i < count; ++i)
        box->addItem(QString::fromUtf8(caption(i)));
    return box;
}

}  // namespace

TPdgTotalsCrossTabs::TPdgTotalsCrossTabs(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgTotalsCrossTabs");
    setWindowTitle("Totals / Cross Tabs ");
    auto* page = new QWidget(this);
    page->setGeometry(8, 8, 312, 182);
    auto* layout = new QVBoxLayout(page);
    Tabs = new QTabWidget(page);
    auto* tab = new QWidget(Tabs);
    ReportOptions = new QGroupBox("Report Options", tab);
    auto* form = new QFormLayout(ReportOptions);
    CB_ROW = FilledList(ReportOptions, kRowKinds, TotalsRowCaption);
    CB_ROW->setObjectName("CB_ROW");
    CB_COLUMN = FilledList(ReportOptions, kColumnKinds, TotalsColumnCaption);
    CB_COLUMN->setObjectName("CB_COLUMN");
    CB_DATE_DEF = FilledList(ReportOptions, 3, TotalsDateDefinitionCaption);
    CB_DATE_DEF->setObjectName("CB_DATE_DEF");
    form->addRow("Row:", CB_ROW);
    form->addRow("Column:", CB_COLUMN);
    form->addRow("Date Definition:", CB_DATE_DEF);
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->addWidget(ReportOptions);
    Tabs->addTab(tab, "Totals");
    layout->addWidget(Tabs);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton("OK", page);
    Button1->setObjectName("Button1");
    // Makes Enter press "OK", so accepting at once takes the first item of each list.
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", page);
    Button2->setObjectName("Button2");
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    SetDesignSize(490, 235);
}

void TPdgTotalsCrossTabs::ResetChoices()
{
    CB_ROW->setCurrentIndex(0);
    CB_COLUMN->setCurrentIndex(0);
    CB_DATE_DEF->setCurrentIndex(0);
}

TTotalsChoice TPdgTotalsCrossTabs::CurrentChoice() const
{
    TTotalsChoice choice;
    choice.RowKind = CB_ROW->currentIndex();
    choice.ColumnKind = CB_COLUMN->currentIndex();
    choice.DateDefinition = CB_DATE_DEF->currentIndex();
    choice.RowCaption = CB_ROW->currentText().toStdString();
    choice.ColumnCaption = CB_COLUMN->currentText().toStdString();
    return choice;
}

bool TPdgTotalsCrossTabs::Execute(TTotalsChoice& choice)
{
    // The same dialog object can be shown again, and its lists would otherwise still hold the last
    // choice, even one that was cancelled.
    ResetChoices();
    // Centres on the parent or, without one, on the active window. With neither, the dialog is not
    // moved.
    if (QWidget* main = parentWidget() ? parentWidget() : QApplication::activeWindow())
        move(main->geometry().center() - rect().center());
    const bool confirmed = exec() == QDialog::Accepted;
    // A cancel overwrites the caller's choice as well, so values from an earlier run cannot pass
    // for a new answer.
    choice = confirmed ? CurrentChoice() : TTotalsChoice {};
    return confirmed;
}

void TPdgTotalsCrossTabs::Button1Click() { done(QDialog::Accepted); }
void TPdgTotalsCrossTabs::Button2Click() { done(QDialog::Rejected); }

void InstallTotalsCrossTabsDialog()
{
    // The dialog keeps nothing between runs: one is made for each.
    AskTotalsCrossTabs = [](TTotalsChoice& choice) {
        // The window active at the time of the run becomes the parent, and so the window Execute
        // centres on.
        TPdgTotalsCrossTabs dialog(QApplication::activeWindow());
        return dialog.Execute(choice);
    };
}
