// QP2DataFiles: the records of a list's carrier statistics (qptcdr), income
// transactions (qpictr), inserts (qpisrt), bundle routes (qprout),
// statistics districts (qpdist) and messages (qpmssg), each file beginning
// with the planted cases below. The list's last close is 8 January 2024.
//
//   Statistics: rack 1 dated 1 January 2000, 2 January 2000 and after the
//   last close; rack 0; rack 7 and agent 5 without master; agent 1;
//   contractor 0 (no date 1), contractor 1 with date 1 of 1850 (does not
//   convert) and with one of 15 June 2023; contractor 999; routes 1, 995
//   and 12 (no master); a kind 5 and a deleted record; then `statistics`
//   made-up records of the converted carriers.
//   Income: subscriber 1 on 1 and 2 January 2000, on 15 March 2004
//   (12.345678) and in month 13; subscriber 2 (not converted) in 1999 and
//   2023; address number 0; a deleted record; then one record for each
//   made-up subscriber and `income` more.
//   Inserts: a flyer with weight "1.25 oz", coupons weighing "1.2.5", one
//   whose first route is empty, one with 234 routes, one with a damaged name.
//   Bundle routes: route numbers 1, 2, 1, 2 (two sets); drops A012, D0O7,
//   R105, a gap and R001; a drop listed twice; a route without drops.
//   Districts: a district with a member listed twice, one whose first
//   member is empty, one with a member of another kind.
//   Messages: renewal messages 1, 2 and 4, a new-subscriber and gift
//   messages 1, 4, 5 and 6.
#pragma once

#include "import/files/QP2Encodings.h"

#include <vector>

std::vector<TQP2Record> CarrierStatistics(int statistics);
// `addresses`: the list's address numbers (made-up subscribers from 8).
std::vector<TQP2Record> IncomeTransactions(int addresses, int income);
std::vector<TQP2Record> Inserts();
std::vector<TQP2Record> BundleRoutes();
std::vector<TQP2Record> StatisticsDistricts();
std::vector<TQP2Record> Messages();
