// The issue the dialog closes as its driver found it: its dates, the
// weight edits and the expiration pickers (see TPdgCloseIssue.h).
#include "closeissue/dialog/TPdgCloseIssue.h"

#include "foundation/forms/TPVxCalendar.h"
#include "foundation/forms/VxFormHelpers.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

using namespace closeissue;
using vxui::ToQt;

void TPdgCloseIssue::SetUpIssue()
{
    driver_.SetUpIssue();
    ShowIssue();
}

void TPdgCloseIssue::ShowIssue()
{
    const bool other = Run().Cache().frequency == "O";
    lblCloseIssueDate->setVisible(!other);
    lblMailingDate->setVisible(!other);
    edCloseIssueDate->setVisible(other);
    edMailingDate->setVisible(other);
    if (other) {
        edCloseIssueDate->setDate(DateTimeToQDate(driver_.PickedCloseDate));
        edMailingDate->setDate(DateTimeToQDate(driver_.PickedMailingDate));
    }
    lblCloseIssueDate->setText(ToQt(!NewspaperCloseDate.empty() ? NewspaperCloseDate : ShopperCloseDate));
    lblMailingDate->setText(ToQt(MailingDate));
    lblPublicationType->setText(ToQt(driver_.IssuePublicationType));

    Edit7->setText(ToQt(driver_.PeriodicalWeightText));
    EnableControlTree(gbPM, Run().PeriodicalGroupEnabled);
    Label8->setText(driver_.MarketingTrays ? "2ft Tray Count:" : "Weight of Single Copy:");
    Label6->setVisible(!driver_.MarketingTrays);
    Edit5->setText(ToQt(driver_.MarketingWeightText));
    EnableControlTree(gbSM, Run().MarketingGroupEnabled);
    if (Run().MarketingGroupEnabled) DBLookupComboBox1->setEnabled(true);
    ShowExpirations();
}

void TPdgCloseIssue::ShowExpirations()
{
    const std::pair<QCheckBox*, QDateEdit*> rows[] = {
        {cbCSExp, ed_csed}, {cbNSExp, ed_nssd}, {cbSSExp, ed_SSED}, {cbCmpSExp, ed_CmpSED}, {cbRqstrSExp, ed_RqstrSED}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const TExpirationOffer& offer = driver_.ExpirationOffers[i];
        auto [box, picker] = rows[i];
        box->setChecked(false);
        box->setEnabled(offer.enabled);
        picker->setEnabled(offer.enabled);
        // A picker the issue does not offer keeps what it showed.
        if (offer.minimum <= 0) continue;
        picker->setMinimumDate(DateTimeToQDate(offer.minimum));
        picker->setMaximumDate(DateTimeToQDate(offer.maximum));
        picker->setDate(DateTimeToQDate(offer.shown));
    }
}

void TPdgCloseIssue::LoadLastCopyWeights(bool periodical, bool marketing)
{
    if (periodical && Edit7->isEnabled())
        if (const std::string weight = driver_.LastPeriodicalWeight(); !weight.empty()) Edit7->setText(ToQt(weight));
    if (marketing && Edit5->isEnabled()) {
        const bool trays = vxui::FromQt(Label8->text()).rfind("2", 0) == 0;
        if (const std::string weight = driver_.LastMarketingWeight(trays); !weight.empty()) Edit5->setText(ToQt(weight));
    }
}
