// The subscriber row posted with its conflict told (see VxSubscriberRowPost.h).
#include "subscribers/record/VxSubscriberRowPost.h"

#include "foundation/data/TVxDataSource.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/ui/MessageBox.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

namespace {

// Posts the subscriber's pending edit and turns a busy or conflicting row into a message box and a
// false result, which tells the caller that the edit is still unsaved. Other exceptions pass
// through to the caller. After a conflict, the names returned by the merge go into the box's text.
constexpr const char* kDeletedText =
    "This subscriber was deleted by another user while you had it open, so your changes cannot be saved.";

}  // namespace

std::string SubscriberChangedText(const std::vector<std::string>& both)
{
    std::string text = "This subscriber was changed by another user while you had it open, so your changes were not "
                       "saved yet.\r\n\nThe screen now shows the subscriber as the other user saved it, with your "
                       "changes on top.";
    // With Name and City in the list this adds " You both changed: Name, City; your values are
    // shown."; an empty list adds nothing.
    if (!both.empty()) {
        text += " You both changed:";
        for (std::size_t i = 0; i < both.size(); ++i) text += (i ? ", " : " ") + both[i];
        text += "; your values are shown.";
    }
    return text + "\r\n\nCheck the subscriber and save again to keep your changes.";
}

bool PostSubscriberRow(TVxFBDataSet& row, QWidget* owner)
{
    try {
        row.Post();
        VxDataSetChanged(row);
        return true;
    } catch (const EVxFBRowBusy&) {
        // Another user's payment or change is being written: the edit stays
        // for the user to save again.
        const int id = row.FieldByName("ADDRESS_ID").AsInteger();
        vxui::MessageDlg(SubscriberBusyText(id, "your changes were not saved yet. Save again."),
                         vxui::MsgDlgType::mtWarning, vxui::mbOK, owner);
        return false;
    } catch (const EVxFBRowChanged&) {
        std::string text;
        // The merge can itself raise the row-changed exception; that second one is taken to mean
        // the row is gone, so the deleted text replaces the merge text.
        try {
            text = SubscriberChangedText(row.MergeStoredRow());
        } catch (const EVxFBRowChanged&) {
            text = kDeletedText;
        }
        // The controls are told before the box opens, because its text says the screen already
        // shows the merged row.
        VxDataSetChanged(row);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK, owner);
        return false;
    }
}
