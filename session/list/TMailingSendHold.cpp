// One send or cancel of a mailing at a time (see TMailingSendHold.h).
#include "session/list/TMailingSendHold.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBLockWait.h"

namespace {

// The engine's answer to a key another transaction holds, committed or not.
constexpr int kDuplicateKey = -803;

}  // namespace

std::string MailingBeingSentText(const std::string& mailing, const std::string& outcome)
{
    const std::string sent = "Mailing " + mailing + " is being sent by another user";
    return outcome.empty() ? sent + ". Try again when that send has ended." : sent + "; " + outcome;
}

TMailingSendHold::TMailingSendHold(TVxFBDatabase& db, std::int32_t archiveID)
    : db_(db), tr_(db, TVxFBTransaction::Mode::ReadWrite)
{
    tr_.StartTransaction();
    TVxFBQuery hold(db_, tr_);
    hold.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID) values (:HOLD_ID)");
    hold.ParamByName("HOLD_ID").SetAsInteger(-archiveID);
    try {
        hold.ExecQuery();
    } catch (const EVxFBError& e) {
        if (e.SQLCode() != kDuplicateKey && !VxFBIsLockConflict(e)) throw;
        throw EMailingBeingSent(MailingBeingSentText(MailingID(archiveID)));
    }
}

std::string TMailingSendHold::MailingID(std::int32_t archiveID)
{
    TVxFBQuery row(db_, tr_);
    row.SetSQL("select ALPHA_REPORT_ID from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
    row.ParamByName("ID").SetAsInteger(archiveID);
    row.ExecQuery();
    const std::string id = row.Eof() || row.Fields(0).IsNull() ? std::to_string(archiveID) : row.Fields(0).AsString();
    row.Close();
    return id;
}
