// The two XML reports a submission leaves in the list's report archive: on
// success the eDoc Job ID report (per postage statement the USPS statement
// number, the postage due at PostalOne! and in the list, the Job ID), on
// failure the contingency report (a form per entry point, one line per
// list, to be filled in by hand). Both are printed later from the archive
// through their stylesheets, runtime/reports/JobIDHD.xsl and POCHD.xsl.
//
// The builders here are plain: lines in, lines out. Storing them is
// TMailingSubmission's (MailingSubmission.h).
#pragma once

#include "edoc/session/TpdgMXEP.h"

#include <functional>
#include <string>

namespace edoc {

// What the eDoc dialog left of the postage statements it sent, in order.
struct TStatementResults {
    TEDocLines Keys, IDs, Postage, Numbers, Lists;
};
TStatementResults StatementResultsOf(const TpdgMXEP& d);

// The piece counts and total postages of the mailing's "POSTAGEDUE" line,
// per list in list-number order (index 0 is list 1); each list's items
// start at its "PieceCount:" and its totals are summed. Items are matched
// without regard to case; a pending permit's postage is "TotalPPPostage:".
struct TPostageDue {
    std::vector<std::string> Pieces, Totals;
    // Empty past the pairs of the line.
    std::string PiecesOf(std::size_t index) const { return index < Pieces.size() ? Pieces[index] : std::string(); }
    std::string TotalOf(std::size_t index) const { return index < Totals.size() ? Totals[index] : std::string(); }
};
TPostageDue ReadPostageDue(const TEDocLines& lines, bool pendingPermit);

// The report line's fixed values.
struct TEDocReportHeading {
    std::string Date;      // the working date, "mm/dd/yyyy"
    std::string ListFile;  // the open list's file name
    std::string SiteID;
    bool Periodical = true;
};

// The list number of a statement key "L n"; 0 when none.
int StatementListNumber(const std::string& key);

// The Job ID report. `differenceBox` gets the text of every statement whose
// PostalOne! postage differs by more than a dollar from the list's.
TEDocLines JobIDReportLines(const TEDocReportHeading& heading, const TEDocLines& summaries,
                            const TStatementResults& results, const TPostageDue& due,
                            const std::string& customerDescription,
                            const std::function<void(const std::string&)>& differenceBox);

// The contingency report of a mailing (`lines` its statistics lines) for the
// lists of `keys` ("L n"; every summary's list when empty); the postage-due
// values are read by the key's index.
TEDocLines ContingencyReportLines(const TEDocReportHeading& heading, const TEDocLines& lines,
                                  const TEDocLines& summaries, TEDocLines keys, const TPostageDue& due,
                                  bool useEInduction);

}  // namespace edoc
