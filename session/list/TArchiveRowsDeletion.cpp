// The deletion of archived rows, mailings held and checked (see
// TArchiveRowsDeletion.h).
#include "session/list/TArchiveRowsDeletion.h"

#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/MailingGroupLines.h"

namespace {

// Puts ", " before each name but the first: "A1" and "B2" give "A1, B2", and an empty list gives
// an empty text.
std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

// An `outcome` replaces the words about groups that could no longer be cancelled and follows a
// semicolon, so it must bring its own full stop. Telling rebuilds the whole message from the
// mailing and groups kept here.
EMailingOpenAtUsps::EMailingOpenAtUsps(const std::string& mailing, const std::vector<std::string>& groups,
                                       const std::string& outcome)
    : EVxException("Mailing " + mailing + " records mailing groups open at USPS (" + Listed(groups) + ")" +
                   (outcome.empty() ? std::string(": deleted, they could no longer be cancelled.") : "; " + outcome) +
                   " Cancel the mailing first (Cancel Sending... on the Mailings page of the Reports dialog), then try "
                   "again."),
      mailing_(mailing),
      groups_(groups)
{
}

TArchiveRowsDeletion::TArchiveRowsDeletion(TVxFBDatabase& db, TVxFBTransaction& tr, std::string where, TBinder bind,
                                           TMailingHolder holder)
    : db_(db), tr_(tr), where_(std::move(where)), bind_(std::move(bind)), holder_(holder)
{
    HoldMailings();
}

TArchiveRowsDeletion::~TArchiveRowsDeletion() = default;

void TArchiveRowsDeletion::HoldMailings()
{
    struct TMailing {
        std::int32_t id;
        std::string name;
    };
    std::vector<TMailing> mailings;
    {
        TVxFBQuery q(db_, tr_);
        // The parentheses keep an "or" in the caller's condition from reaching past the report id
        // test. Keys above 0 leave out the records that holds keep under negated keys.
        q.SetSQL("select POSTAL_REP_ARCHIVE_ID, ALPHA_REPORT_ID, CLOSE_DATE from TBL_POSTAL_REP_ARCHIVE where (" + where_ +
                 ") and ALPHA_REPORT_ID in ('ZX', 'ZY') and POSTAL_REP_ARCHIVE_ID > 0 order by POSTAL_REP_ARCHIVE_ID");
        if (bind_) bind_(q);
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            const std::int32_t id = q.Fields(0).AsInteger();
            // Delete runs this method a second time: another hold on the same mailing would meet
            // this object's own record and be refused.
            if (held_.count(id)) continue;
            mailings.push_back({id, q.Fields(1).AsString() +
                                        (q.Fields(2).IsNull() ? std::string() : " of " + DateToStrUS(q.Fields(2).AsDateTime()))});
        }
        q.Close();
    }
    for (const TMailing& mailing : mailings) {
        try {
            holds_.push_back(std::make_unique<TMailingSendHold>(db_, mailing.id, holder_));
        } catch (const EMailingBeingSent& held) {
            // The hold knows only the key, so the refusal is raised again with the dated name,
            // such as "ZX of 07/08/2026", and the same holder.
            throw EMailingBeingSent(mailing.name, held.Holder());
        }
        held_.insert(mailing.id);
        // Read after the hold: what the last send or cancel committed.
        TVxFBQuery data(db_, tr_);
        data.SetSQL("select REPORT_DATA from TBL_POSTAL_REP_ARCHIVE where POSTAL_REP_ARCHIVE_ID = :ID");
        data.ParamByName("ID").SetAsInteger(mailing.id);
        data.ExecQuery();
        const std::string text = data.Eof() || data.Fields(0).IsNull() ? std::string() : data.Fields(0).AsString();
        data.Close();
        const std::vector<std::string> open = RecordedOpenGroups(text);
        // Raised from the constructor, this ends the holds already taken, as the members are
        // destroyed; raised from Delete, they last until the object ends.
        if (!open.empty()) throw EMailingOpenAtUsps(mailing.name, open);
    }
}

std::int64_t TArchiveRowsDeletion::Delete()
{
    HoldMailings();
    TVxFBQuery q(db_, tr_);
    // No report id test here: rows other than mailings that meet the condition go too. The
    // condition's parameters belong to each query, so `bind_` runs again.
    q.SetSQL("delete from TBL_POSTAL_REP_ARCHIVE where " + where_);
    if (bind_) bind_(q);
    q.ExecQuery();
    const std::int64_t rows = q.RowsAffected();
    q.Close();
    return rows;
}
