// The comparison of a list's shopper route saturation table
// (TBL_SAT_SAMP_BUNDLE) with the carrier routes the postal tables know for
// each of its ZIP Codes. The route table editor runs it when it opens and
// applies; the close of issue runs it before a close, with its prompt, and
// stops when the user chooses Cancel. Nothing is written to the database.
#pragma once

#include <functional>
#include <string>
#include <vector>

class QWidget;
class TVxFBDatabase;
class TVxFBTransaction;
class TVxPostalTables;

struct TRouteTableDifferences {
    // "ZIP ROUTE" entries in the table's ZIP and route order.
    std::vector<std::string> notInPostalTables;
    // Of every ZIP with a route missing from the postal tables: the postal
    // routes the table does not hold ("G000" never counts).
    std::vector<std::string> notInRouteTable;

    bool Empty() const { return notInPostalTables.empty() && notInRouteTable.empty(); }
    // The lines shown to the user, empty when there is no difference.
    std::string Message() const;
};

// Reads the table in the transaction and compares it with the postal tables.
TRouteTableDifferences CompareRoutesWithPostalTables(TVxFBDatabase& db, TVxFBTransaction& tr,
                                                     const TVxPostalTables& tables);

// The check with its report: a difference goes to `logWarning` (when given)
// and, unless the program runs unattended, to a warning box: with OK alone
// when `prompt` is empty, else with the prompt appended and OK and Cancel.
// True only when the user chose Cancel.
bool CheckRoutesAgainstPostalTables(TVxFBDatabase& db, TVxFBTransaction& tr, const TVxPostalTables& tables,
                                    const std::string& prompt,
                                    const std::function<void(const std::string&)>& logWarning = {},
                                    QWidget* owner = nullptr);
