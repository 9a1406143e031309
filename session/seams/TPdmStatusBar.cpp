// The status bar's data module.
#include "session/seams/TPdmStatusBar.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"

// Reads two counts from the list and sends texts to numbered panels through a writer function.
// UpdateCounts finishes its read-only transaction before it touches a panel; each text then goes
// through WritePanel, which fills the index and text boxes, and ApplyPanel, which hands them to
// the writer.
TPdmStatusBar* dmStatusBar = nullptr;

TPdmStatusBar::TPdmStatusBar(TPdmList* list) : list_(list) {}

TPdmList& TPdmStatusBar::List() const
{
    return list_ ? *list_ : *dmList;
}

void TPdmStatusBar::SetStatusBar(TPanelWriter writer)
{
    std::unique_lock<std::shared_mutex> guard(lock_);
    writer_ = std::move(writer);
}

void TPdmStatusBar::SetMessage(const std::string& text)
{
    lastMessage_.SetValue(text);
    WritePanel(0, text);
}

std::string TPdmStatusBar::RenewalsText(int unprintedRenewals)
{
    return unprintedRenewals > 0 ? "Unprinted Renewals" : "No Renewals";
}

std::string TPdmStatusBar::SubscribersText(int subscribers, int shown)
{
    std::string text = std::to_string(subscribers) + " subscribers";
    // 120 subscribers with 15 found gives "120 subscribers (15 shown)"; equal numbers leave the
    // addition out.
    if (shown != subscribers) text += " (" + std::to_string(shown) + " shown)";
    return text;
}

void TPdmStatusBar::UpdateCounts()
{
    TPdmList& list = List();
    if (!list.IsListOpen()) return;
    TVxFBTransaction ibtStatusBar(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery renewals(list.dbcList, ibtStatusBar);
    renewals.SetSQL("select count(*) as UNPRINTED_RENEWALS from TBL_POSTAL_REP_ARCHIVE "
                    "where PRINTED_DATE is null and DISPLAY_ALPHA_REPORT_ID = '2K'");
    renewals.ExecQuery();
    const int unprinted = renewals.Fields(0).AsInteger();
    renewals.Close();
    TVxFBQuery addresses(list.dbcList, ibtStatusBar);
    addresses.SetSQL("select count(*) as c from TBL_ADDRESS");
    addresses.ExecQuery();
    const int subscribers = addresses.Fields(0).AsInteger();
    addresses.Close();
    ibtStatusBar.Commit();
    WritePanel(2, RenewalsText(unprinted));
    // Without FoundCount, -1 makes the shown number equal the total, so no bracket appears.
    const int found = FoundCount ? FoundCount() : -1;
    WritePanel(3, SubscribersText(subscribers, found < 0 ? subscribers : found));
}

void TPdmStatusBar::ClearCounts()
{
    WritePanel(2, "");
    WritePanel(3, "");
}

void TPdmStatusBar::WritePanel(int panel, const std::string& text)
{
    // Index and text are separate boxes, so this lock keeps another thread from replacing one
    // between the two steps and the write.
    std::lock_guard<std::mutex> order(sequence_);
    panelIndex_.SetValue(panel);
    panelText_.SetValue(text);
    ApplyPanel();
}

void TPdmStatusBar::ApplyPanel()
{
    const int panel = panelIndex_.GetValue();
    const std::string text = panelText_.GetValue();
    std::unique_lock<std::shared_mutex> guard(lock_);
    // The writer runs with both locks held when called from WritePanel, so it must not call
    // SetStatusBar or SetMessage, which would block on them.
    if (writer_) writer_(panel, text);
}
