// RenewalNotices: the gatherer of the renewal notice reports. It selects
// the subscribers whose expiration (or first start) date falls into one of
// the notice windows, gives each a notice kind and message, writes one
// TBL_SORT row per notice (keyed by delivery point, or by kind and message
// first for the Print to Mail file "SRPF"), records each notice as a
// payment row of code 36 and the run's windows and renewal settings as
// parameter rows (codes 42 to 45 and 51 to 54), then leaves the report
// query on TBL_SORT in key order.
//
// Ordinary runs (the close of issue) decide kind and message from each
// subscriber's record and window; scheduled runs (the notice schedule
// printed from the Reports dialog) print one message for the kinds asked.
#pragma once

#include "reports/engine/state/TReportExecute.h"

#include <cstdint>
#include <string>

void GatherRenewalNotices(std::uint8_t& result);

// The DESCRIPTION of a notice row: "Rnwl MSg 1", "Gift MSg 1", ...; empty
// for a pair no family has.
std::string NoticeMessageKey(const std::string& kind, const std::string& message);

// Where a notice is delivered, as four key segments (14 characters).
struct TDeliverySegments {
    std::string Mark, Second, Third, Fourth;
};
// The address columns the segments come from; a null column is empty.
struct TDeliveryPoint {
    std::string Zip, Carrt, CarrtSeq, BillZip, BillCarrt, BillCarrtSeq, CarrierID, CarrierSeq;
};
// Delivery type 1 by mail (the billing address when it has a ZIP), 2 by
// carrier; a donor's carrier segments are 4 and 6 wide. Any other type
// gives blank segments.
TDeliverySegments DeliverySegments(int deliveryType, const TDeliveryPoint& point, bool donor);
// The 14 blanks of a notice without a delivery point.
TDeliverySegments BlankSegments();
// SORT_KEY: segments then kind and message, or kind and message first for
// the "SRPF" archive.
std::string RenewalNoticeKey(const TDeliverySegments& segments, const std::string& kind, const std::string& message,
                             bool srpf);
// The WHERE clause of the selection over the run's windows.
std::string RenewalSelectWhere(const TReportExecute& exec, bool scheduled);
