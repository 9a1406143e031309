// One send or cancel of a mailing at a time (see TMailingSendHold.h).
#include "session/list/TMailingSendHold.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBLockWait.h"

namespace {

// The engine's answer to a key another transaction holds, committed or not.
constexpr int kDuplicateKey = -803;

// The context value a hold's transaction keeps: the holder, by mailing.
std::string HolderContextName(std::int32_t archiveID) { return "VX_MAILING_HOLD_" + std::to_string(archiveID); }

// One holder's wording. `context` is what a hold writes for other connections and what OtherHolder
// matches to get the holder back, so each must be distinct and fit the varchar(20) it is cast to.
struct THolderWords {
    TMailingHolder holder;
    const char* context;  // the context value
    const char* doing;    // "Mailing ZX " + doing
    const char* ended;    // "Try again when " + ended
};

// Unknown stays first: WordsOf falls back to the first entry for a holder that has none of its
// own.
constexpr THolderWords kHolderWords[] = {
    {TMailingHolder::Unknown, "", "is in use by another user", "that user is done."},
    {TMailingHolder::Send, "send", "is being sent by another user", "that send has ended."},
    {TMailingHolder::Cancel, "cancel", "is being cancelled by another user", "that cancel has ended."},
    {TMailingHolder::Undo, "undo", "is being deleted by another user's Undo Close Issue", "that undo has ended."},
    {TMailingHolder::Close, "close", "is being replaced by another user's Close Issue", "that close has ended."},
};

const THolderWords& WordsOf(TMailingHolder holder)
{
    for (const THolderWords& words : kHolderWords)
        if (words.holder == holder) return words;
    return kHolderWords[0];
}

}  // namespace

// With "ZX", Undo and no outcome: "Mailing ZX is being deleted by another user's Undo Close Issue.
// Try again when that undo has ended." An outcome follows a semicolon and must end with its own
// full stop.
std::string MailingBeingSentText(const std::string& mailing, TMailingHolder holder, const std::string& outcome)
{
    const THolderWords& words = WordsOf(holder);
    const std::string held = "Mailing " + mailing + " " + words.doing;
    return (outcome.empty() ? held + "." : held + "; " + outcome) + " Try again when " + words.ended;
}

EMailingBeingSent::EMailingBeingSent(const std::string& mailing, TMailingHolder holder, const std::string& outcome)
    : EVxException(MailingBeingSentText(mailing, holder, outcome)), mailing_(mailing), holder_(holder)
{
}

// The holder's name is set before the record is inserted, so a program refused by that record can
// already read who holds the mailing. The transaction is left open on purpose: committing it would
// leave the negated key in the archive and refuse later holds.
TMailingSendHold::TMailingSendHold(TVxFBDatabase& db, std::int32_t archiveID, TMailingHolder holder)
    : db_(db), tr_(db, TVxFBTransaction::Mode::ReadWrite)
{
    tr_.StartTransaction();
    TVxFBQuery says(db_, tr_);
    // USER_TRANSACTION ties the value to this transaction, so it ends with the hold.
    says.SetSQL("select rdb$set_context('USER_TRANSACTION', cast(:NAME as varchar(80)), cast(:HOLDER as varchar(20))) "
                "from RDB$DATABASE");
    says.ParamByName("NAME").SetAsString(HolderContextName(archiveID));
    says.ParamByName("HOLDER").SetAsString(WordsOf(holder).context);
    says.ExecQuery();
    says.Close();
    TVxFBQuery hold(db_, tr_);
    hold.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID) values (:HOLD_ID)");
    // Mailing 4711 is held by a record with key -4711; a second hold inserts the same key and
    // collides, while the mailing's own row is not touched.
    hold.ParamByName("HOLD_ID").SetAsInteger(-archiveID);
    try {
        hold.ExecQuery();
    } catch (const EVxFBError& e) {
        // A duplicate key or a lock conflict means another hold has the mailing; other engine
        // errors pass on unchanged. The two lookups for the refusal still run in this transaction,
        // which ends when the constructor throws.
        if (e.SQLCode() != kDuplicateKey && !VxFBIsLockConflict(e)) throw;
        throw EMailingBeingSent(MailingID(archiveID), OtherHolder(archiveID));
    }
}

// Falls back to the key as text when the row is gone or has no report id, so the refusal still
// names something.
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

TMailingHolder TMailingSendHold::OtherHolder(std::int32_t archiveID)
{
    TVxFBQuery said(db_, tr_);
    // This transaction has already set the same name for itself, so it must be left out or the
    // refused program would name itself. The null test leaves out values kept for a whole session.
    said.SetSQL("select first 1 v.MON$VARIABLE_VALUE from MON$CONTEXT_VARIABLES v where v.MON$VARIABLE_NAME = :NAME "
                "and v.MON$TRANSACTION_ID is not null and v.MON$TRANSACTION_ID <> current_transaction");
    said.ParamByName("NAME").SetAsString(HolderContextName(archiveID));
    said.ExecQuery();
    const std::string value = said.Eof() || said.Fields(0).IsNull() ? std::string() : said.Fields(0).AsString();
    said.Close();
    for (const THolderWords& words : kHolderWords)
        if (!value.empty() && value == words.context) return words.holder;
    // Reached when the other hold ended before this read, or when its value matches no entry.
    return TMailingHolder::Unknown;
}
