// ListInfoFiles: the list set-up of a generated QPv2 list: the fields of
// the general information and list configuration records the "list info
// files" step reads (written into the files QP2Folder made), the files of
// that step and the CASS report texts. Planted:
//   address codes Regular, Regular, Gift; pay codes 2 "Refund", 3 "Refunds";
//   start and stop reasons 1 to 4; audit categories 0 and 20 among the
//   category numbers; renewal notice frequency code 0;
//   saturation ZIP 01001 twice (list "AA" only: "AB" converts the general
//   record's carrier route table, with a 3-character route and a ZIP
//   without a name), a zero count, ZIP "00000", sample and bundle marks
//   with one record that matches no saturation row;
//   "FRGN" in a 2c exception entry and in both sack order tables, "OTHER",
//   a 3-digit entry in the 2c skip sack tag table;
//   sort controls of both mail classes, a SCF exception file ("AA"),
//   publication information with a monthly newspaper and a shopper;
//   last bill date with month 13; memos of type 1 with record parts 4
//   and 13 for subscriber 1.
//   qp3553AA.txt and qpcsinAA.txt (an empty one); list "AB" has neither.
#pragma once

#include <string>

// `data` ends with its separator. Raises EVxException when a file cannot
// be written.
void WriteListInfoFiles(const std::string& data, const std::string& code);
