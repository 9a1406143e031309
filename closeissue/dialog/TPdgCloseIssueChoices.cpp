// The dialog's choices of what to close and of the single-copy draw
// adjustment: the Newspaper and Shopper boxes enable the mail-class groups
// and Close Issue, the draw radios enable the percent and minimum edits
// (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "foundation/forms/VxFormHelpers.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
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

}  // namespace

void TPdgCloseIssue::EnableOrDisableStandardMailGroup()
{
    const bool enabled = (cbNewspaper->isChecked() && cache_.newspaperType == 2) ||
                         (cbShopper->isChecked() && cache_.shopperType > 0);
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
    EnableControlTree(gbPM, newspaper && cache_.newspaperType == 1);
    actCloseIssue->setEnabled(newspaper || shopper);
    EnableOrDisableStandardMailGroup();
    LoadLastCopyWeights(newspaper && cache_.newspaperType == 1, newspaper && cache_.newspaperType != 1);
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
    DrawDirection = 0;
    DrawPercent = 0;
    DrawPieces = 0;
    if (rbUnchanged->isChecked()) return;
    DrawDirection = rbIncrease->isChecked() ? 1 : -1;
    DrawPercent = IntegerText(PVxDBTextEdit1, 0);
    DrawPieces = IntegerText(PVxDBTextEdit2, 0);
}
