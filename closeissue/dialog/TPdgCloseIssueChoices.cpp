// The dialog's choices of what to close and of the single-copy draw
// adjustment: the Newspaper and Shopper boxes enable the mail-class groups
// and Close Issue, the draw radios enable the percent and minimum edits
// (see TPdgCloseIssue.h); and all of the user's choices read into the
// driver and its run.
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "foundation/forms/TPVxCalendar.h"
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <charconv>
#include <cstdlib>

namespace {

// The edit's text as an integer; `fallback` unless it is one.
int IntegerText(const QLineEdit* edit, int fallback)
{
    const std::string text = Trim(vxui::FromQt(edit->text()));
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? fallback : value;
}

// The draw-adjustment edits keep to 0-100; text that is no number counts as -1.
void ClampPercentEdit(QLineEdit* edit)
{
    const std::string text = Trim(vxui::FromQt(edit->text()));
    char* end = nullptr;
    long value = text.empty() ? -1 : std::strtol(text.c_str(), &end, 10);
    if (!text.empty() && *end != '\0') value = -1;
    if (value < 0)
        edit->setText("0");
    else if (value > 100)
        edit->setText("100");
}

// The edit's text as a number; 0 unless it is one.
double NumberOf(const QLineEdit* edit)
{
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

}  // namespace

void TPdgCloseIssue::EnableOrDisableStandardMailGroup()
{
    const bool enabled = (cbNewspaper->isChecked() && Run().Cache().newspaperType == 2) ||
                         (cbShopper->isChecked() && Run().Cache().shopperType > 0);
    EnableControlTree(gbSM, enabled);
    if (enabled) {
        DBLookupComboBox1->setEnabled(true);
        DBLookupComboBox1->update();
    }
}

void TPdgCloseIssue::cbNewspaperClick()
{
    const bool newspaper = cbNewspaper->isChecked();
    const bool shopper = cbShopper->isChecked();
    EnableControlTree(gbPM, newspaper && Run().Cache().newspaperType == 1);
    actCloseIssue->setEnabled(newspaper || shopper);
    EnableOrDisableStandardMailGroup();
    LoadLastCopyWeights(newspaper && Run().Cache().newspaperType == 1, newspaper && Run().Cache().newspaperType != 1);
}

void TPdgCloseIssue::cbShopperClick()
{
    actCloseIssue->setEnabled(cbNewspaper->isChecked() || cbShopper->isChecked());
    EnableOrDisableStandardMailGroup();
    LoadLastCopyWeights(false, true);
}

void TPdgCloseIssue::EnableDrawAdjustEdits(bool enabled)
{
    PVxDBTextEdit1->setEnabled(enabled);
    PVxDBTextEdit2->setEnabled(enabled);
}

void TPdgCloseIssue::rbIncreaseClick()
{
    if (rbIncrease->isChecked()) EnableDrawAdjustEdits(true);
}

void TPdgCloseIssue::rbDecreaseClick()
{
    if (rbDecrease->isChecked()) EnableDrawAdjustEdits(true);
}

void TPdgCloseIssue::rbUnchangedClick()
{
    if (rbUnchanged->isChecked()) EnableDrawAdjustEdits(false);
}

void TPdgCloseIssue::ReadDrawAdjustment()
{
    Run().DrawDirection = 0;
    Run().DrawPercent = 0;
    Run().DrawPieces = 0;
    if (rbUnchanged->isChecked()) return;
    Run().DrawDirection = rbIncrease->isChecked() ? 1 : -1;
    Run().DrawPercent = IntegerText(PVxDBTextEdit1, 0);
    Run().DrawPieces = IntegerText(PVxDBTextEdit2, 0);
}

void TPdgCloseIssue::ReadRunChoices()
{
    ReadDrawAdjustment();
    Run().PeriodicalCopyWeight = NumberOf(Edit7);
    Run().MarketingCopyWeight = NumberOf(Edit5);
    const std::pair<QCheckBox*, QDateEdit*> expirations[] = {
        {cbCSExp, ed_csed}, {cbNSExp, ed_nssd}, {cbSSExp, ed_SSED}, {cbCmpSExp, ed_CmpSED}, {cbRqstrSExp, ed_RqstrSED}};
    for (std::size_t i = 0; i < Run().Expirations.size(); ++i)
        Run().Expirations[i] = {expirations[i].first->isChecked(), QDateToDateTime(expirations[i].second->date())};
    Run().PeriodicalGroupEnabled = gbPM->isEnabledTo(this);
    Run().MarketingGroupEnabled = Label8->isEnabledTo(this);
    Run().NewspaperOnly = lblPublicationType->text() == "Newspaper";
}

void TPdgCloseIssue::ReadActionChoices()
{
    driver_.ServiceList = actServiceList->isChecked();
    driver_.PeriodicalWeightText = vxui::FromQt(Edit7->text());
    driver_.MarketingWeightText = vxui::FromQt(Edit5->text());
    driver_.MarketingTrays = vxui::FromQt(Label8->text()).rfind("2", 0) == 0;
    driver_.CloseNewspaper = !cbNewspaper->isHidden() && cbNewspaper->isChecked();
    driver_.CloseShopper = !cbShopper->isHidden() && cbShopper->isChecked();
    driver_.ShopperChecked = cbShopper->isChecked();
    driver_.PickedCloseDate = QDateToDateTime(edCloseIssueDate->date());
    driver_.PickedMailingDate = QDateToDateTime(edMailingDate->date());
    if (DBLookupComboBox1->currentIndex() >= 0) Run().Cache().moveUpdateMethod = DBLookupComboBox1->currentData().toInt();
    Run().Cache().edition.value = vxui::FromQt(teEdition->text());
    ReadRunChoices();
}

void TPdgCloseIssue::PVxDBTextEdit1Exit()
{
    ClampPercentEdit(PVxDBTextEdit1);
}

void TPdgCloseIssue::PVxDBTextEdit2Exit()
{
    ClampPercentEdit(PVxDBTextEdit2);
}
