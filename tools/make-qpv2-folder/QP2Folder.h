// QP2Folder: writes a QPv2 installation folder: DIR/QPDATA with the list
// index QPLIST.SYS of two lists, "Daily Herald" (code "AA") and "Weekly
// Shopper" (code "AB"), and per list the files the import reads: general
// information (qpgifl), list configuration (qplcfg), carriers (qpcdra),
// addresses (qpaddr), auxiliary addresses (qpaxad), promotional rates
// (qpport), the data files of QP2DataFiles.h and the list set-up of
// ListInfoFiles.h. Unread bytes are zero. The same options give the same bytes.
//
// Each list begins with the planted records below (numbers are address
// numbers) and then holds made-up subscribers up to `Addresses`, each with
// a payment, a memo and an alternate or billing address.
//
//   Carriers: racks 1 (Tuesday draw 12, Wednesday 15) and 2, rack 2 again
//   (a duplicate), agents 1 (balances 99,999.99 and 100,000.00) and 2,
//   contractor 1 and 999, routes 1 to 3 and 995, agent 1001, a kind 5
//   record, a carrier number 0 and a deleted record.
//   Addresses: 1 a person with every name marker, NP route 1, shopper route
//   12 (not a route), renewal date 29 February 2003, tax digits 0625 and
//   the user-defined fields (money 12.5, date 15 March 2004); 2 deleted;
//   3 named "!@#$%^&*()_+"; 4 empty; 5 only a ZIP; 6 a company with rate 0;
//   7 name type 0, zone 6, NP route 995, address codes 1 and 30, line of
//   travel 0012 D.
//   Auxiliary: for 1 an alternate address (tax digits 0625, NP route 12),
//   payments of 2 January 2000 (code 2, 100,000.00, tax 0625), 1 January
//   2000, codes 33, 40, 34 and 1, memos of type 2 and 1 dated 1999, a memo
//   with route 1000 and one with route 0, a billing address; an alternate
//   address of 2 (no master), one with only a state, one with only an
//   over-long city, a billing address without address lines, a kind 5
//   record.
#pragma once

#include "import/files/QP2Encodings.h"

#include <cstdint>
#include <string>
#include <vector>

struct TQP2FolderOptions {
    std::string Folder;     // the installation folder; QPDATA is made in it
    int Addresses = 20;     // address numbers per list (at least the planted 7)
    std::uint32_t Seed = 1;
    int IncomeRecords = 0;      // made-up income transactions beyond one per subscriber
    int CarrierStatistics = 0;  // made-up carrier statistics beyond the planted ones
};

// Raises EVxException when a file cannot be written.
void MakeQP2Folder(const TQP2FolderOptions& options);
// Writes a record file whole under an exclusive lock.
void WriteQP2File(const std::string& path, const std::vector<TQP2Record>& records);
