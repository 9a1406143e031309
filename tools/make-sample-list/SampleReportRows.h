// WriteSampleReportRows: what the listing reports read and a close fixture
// list lacks, added to a sample list so that every report family prints
// rows on it: the messages and carriers of the close fixture, some
// subscribers carried by the delivery routes, billing and alternate
// addresses, start and stop memos, the carriers' issue statistics of the
// last two closes, a contractor bill and the subscribers' earned income of
// the last month. The subscribers not on a vacation stop have no restart
// date, so each can be saved on the subscriber screen as it comes.
#pragma once

#include <string>

// The list must exist and hold its subscribers; raises EVxException (or a
// database error) when it cannot be written, and then keeps nothing.
void WriteSampleReportRows(const std::string& listFile);
