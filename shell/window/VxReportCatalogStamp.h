// The stamp of the program's report catalog (its version and the definition
// files reports/qprprt*.xml as they lie in the program folder) and, per
// list, the stamp its report rows were last brought up to. Opening a list
// rewrites its report rows only when the two differ: the rewrite of every
// row takes seconds, and a scheduler's verb opens the same list again and
// again with nothing changed.
#pragma once

#include <string>

// "<program version>|<hash of the definitions' names, sizes and times>".
std::string ReportCatalogStamp(const std::string& programVersion, const std::string& reportsFolder);

// "<device>:<inode>" of the list file ("" when it cannot be read): a list
// restored or copied over the same path is another file, whose report rows
// may be older than the stamp kept for the path.
std::string ListFileIdentity(const std::string& listPath);

// Kept in the user's hive, one value per list file; "" when none.
std::string ListReportStamp(const std::string& listPath);
void SetListReportStamp(const std::string& listPath, const std::string& stamp);
