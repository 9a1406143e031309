// TCloseNoticeRows: the rows the address close adds for one subscriber, a
// carrier's start or stop memo and the payment of a stop that has ended,
// built from the subscriber's fields: the address data module's current row
// or a row of the close's own select. Each insert is prepared once and runs
// in the list transaction; nothing here commits.
//
//   TCloseNoticeRows rows(run);
//   for (q.ExecQuery(); !q.Eof(); q.Next())
//       rows.AddStartStopMemo(FieldsOf(q), "START this customer", 1, route, false, true);
#pragma once

#include "base/VxCalendar.h"
#include "platform/fb/TVxFBField.h"
#include "platform/fb/TVxFBQuery.h"

#include <functional>
#include <optional>
#include <string>

class TCloseRun;
class TVxFBDataSet;

namespace closeissue {

// A field of the subscriber by its column name.
using TAddressFields = std::function<TVxFBField(const std::string& name)>;
TAddressFields FieldsOf(TVxFBQuery& row);
TAddressFields FieldsOf(TVxFBDataSet& row);

class TCloseNoticeRows {
public:
    explicit TCloseNoticeRows(TCloseRun& run);

    // The memo of a start or stop for the carrier (record parts: see
    // TCarrierNotice); none for a smart sample, nor for a previous smart
    // sample that is a sample again.
    void AddStartStopMemo(const TAddressFields& a, const std::string& memoText, int recordPart, int route,
                          bool useAltAddress, bool useIssueDate);
    // The "Stopped & Restart" payment (31) of a stop that ended; without a
    // start, stop or renewal date there is none. Gives the subscriber's
    // renewal date moved by the days of the stop when the stop extends it.
    std::optional<TDateTime> PostStopRestartPayment(const TAddressFields& a);

private:
    TCloseRun& run_;
    TVxFBQuery memo_;
    TVxFBQuery payment_;
};

}  // namespace closeissue
