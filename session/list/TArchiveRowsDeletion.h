// TArchiveRowsDeletion: every road that deletes rows of the report archive
// (TBL_POSTAL_REP_ARCHIVE) goes through it, since a mailing (a ZX or ZY
// row) may be among them. It holds each such mailing against a send
// (TMailingSendHold, for its road) and refuses a mailing that records
// mailing groups open at PostalOne! (MailingGroupLines): once its row is
// gone, nothing is left that could cancel them, and USPS would keep
// postage statements the list no longer knows. A refused deletion deletes
// nothing; the road says what became of its work and that the mailing is
// to be cancelled first (Cancel Sending..., edoc-cancel).
//
// The holds stay until the object ends: a road that deletes in a
// transaction keeps them to its commit.
//
//   TArchiveRowsDeletion rows(db, tr, "cast(CLOSE_DATE as date) > :reset",
//                             [&](TVxFBQuery& q) { q.ParamByName("reset").SetAsDate(reset); },
//                             TMailingHolder::Undo);   // EMailingBeingSent, EMailingOpenAtUsps
//   ... work that must not run when a mailing is refused ...
//   rows.Delete();
#pragma once

#include "session/list/TMailingSendHold.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class TVxFBDatabase;
class TVxFBQuery;
class TVxFBTransaction;

// A mailing whose groups stay open at PostalOne! would be deleted.
class EMailingOpenAtUsps : public EVxException {
public:
    // `mailing`: "ZX of 07/08/2026"; `groups`: the ids it records.
    EMailingOpenAtUsps(const std::string& mailing, const std::vector<std::string>& groups, const std::string& outcome = "");
    // The same refusal, told with the road's own outcome ("Undo Close
    // Issue did not run: nothing was changed.").
    EMailingOpenAtUsps Telling(const std::string& outcome) const { return EMailingOpenAtUsps(mailing_, groups_, outcome); }

private:
    std::string mailing_;
    std::vector<std::string> groups_;
};

class TArchiveRowsDeletion {
public:
    using TBinder = std::function<void(TVxFBQuery&)>;

    // The rows `where` (a condition on TBL_POSTAL_REP_ARCHIVE, its
    // parameters set by `bind`) selects in `tr`: each mailing among them is
    // held for `holder` and its recorded groups read, after the hold, as
    // last committed. Raises EMailingBeingSent for a mailing another
    // program holds and EMailingOpenAtUsps for one with groups open.
    TArchiveRowsDeletion(TVxFBDatabase& db, TVxFBTransaction& tr, std::string where, TBinder bind, TMailingHolder holder);
    ~TArchiveRowsDeletion();
    TArchiveRowsDeletion(const TArchiveRowsDeletion&) = delete;
    TArchiveRowsDeletion& operator=(const TArchiveRowsDeletion&) = delete;

    // Deletes the rows in `tr` (a mailing that came since is held and
    // checked first): how many went.
    std::int64_t Delete();

private:
    void HoldMailings();

    TVxFBDatabase& db_;
    TVxFBTransaction& tr_;
    std::string where_;
    TBinder bind_;
    TMailingHolder holder_;
    std::set<std::int32_t> held_;
    std::vector<std::unique_ptr<TMailingSendHold>> holds_;
};
