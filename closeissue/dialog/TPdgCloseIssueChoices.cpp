// The dialog's choices of what to close and of the single-copy draw
// adjustment: the Newspaper and Shopper boxes enable the mail-class groups
// and Close Issue, the draw radios enable the percent and minimum edits
// (see TPdgCloseIssue.h); and all of the user's choices read into the run.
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

namespace {

// The edit's text as an integer; `fallback` unless it is one.
int IntegerText(const QLineEdit* edit, int fallback)
{
    const std::string text = Trim(vxui::FromQt(edit->text()));
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return text.empty() || error != std::errc() || end != text.data() + text.size() ? fallback : value;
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
    const bool enabled = (cbNewspaper->isChecked() && run_.Cache().newspaperType == 2) ||
                         (cbShopper->isChecked() && run_.Cache().shopperType > 0);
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
    EnableControlTree(gbPM, newspaper && run_.Cache().newspaperType == 1);
    actCloseIssue->setEnabled(newspaper || shopper);
    EnableOrDisableStandardMailGroup();
    LoadLastCopyWeights(newspaper && run_.Cache().newspaperType == 1, newspaper && run_.Cache().newspaperType != 1);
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
    run_.DrawDirection = 0;
    run_.DrawPercent = 0;
    run_.DrawPieces = 0;
    if (rbUnchanged->isChecked()) return;
    run_.DrawDirection = rbIncrease->isChecked() ? 1 : -1;
    run_.DrawPercent = IntegerText(PVxDBTextEdit1, 0);
    run_.DrawPieces = IntegerText(PVxDBTextEdit2, 0);
}

void TPdgCloseIssue::ReadRunChoices()
{
    ReadDrawAdjustment();
    run_.PeriodicalCopyWeight = NumberOf(Edit7);
    run_.MarketingCopyWeight = NumberOf(Edit5);
    const std::pair<QCheckBox*, QDateEdit*> expirations[] = {
        {cbCSExp, ed_csed}, {cbNSExp, ed_nssd}, {cbSSExp, ed_SSED}, {cbCmpSExp, ed_CmpSED}, {cbRqstrSExp, ed_RqstrSED}};
    for (std::size_t i = 0; i < run_.Expirations.size(); ++i)
        run_.Expirations[i] = {expirations[i].first->isChecked(), QDateToDateTime(expirations[i].second->date())};
    run_.PeriodicalGroupEnabled = gbPM->isEnabledTo(this);
    run_.MarketingGroupEnabled = Label8->isEnabledTo(this);
    run_.NewspaperOnly = lblPublicationType->text() == "Newspaper";
}
