// TListOpenConversions: the one-time conversions a list gets when it is
// opened. Lists imported from the older product, and lists of older
// versions, lack the report rows of newer versions, the zone, category,
// pay and delivery type tables with the audit tables made from them, the
// delivery type and status of their memos and the delivery type of their
// income transactions. Each conversion but the report refresh runs only
// while its flag in the list's configuration is set, and clears the flag
// after its last commit, so a failed conversion runs again next time.
//
//   List.Update.PayTypeDeliveredByTypeTables   ConvertAuditTables
//   List.Update.MemoTable                      ConvertMemos
//   List.Update.IncomeTranTable                ConvertIncome
//
// Work goes through the open list's transaction (dmList->ibtList); the
// lookup rows of pay and delivery types come from the program database.
#pragma once

#include "session/seams/VxNeighbourServices.h"

#include <functional>
#include <memory>
#include <string>

class IVxStatusProgress;

class TListOpenConversions : public IImportService {
public:
    // The progress dialog of a conversion; unset: NewStatusProgress().
    std::function<std::unique_ptr<IVxStatusProgress>()> MakeStatusDialog;
    // A line for the program's log at the debug level; unset: none.
    std::function<void(const std::string&)> LogDebug;

    // Refreshes the list's report rows from the definition files (mode
    // "U"); left alone when skipWhenShared and other users are connected.
    void UpdateReportSettings(bool skipWhenShared) override;
    void ConvertAuditTables() override;
    void ConvertMemos() override;
    void ConvertIncome() override;
    // Rolls the list set-up transaction back when it is active (the Debug
    // and Test run modes first show the list's active transactions).
    void RollbackListSetup();

private:
    std::unique_ptr<IVxStatusProgress> ShowDialog(const std::string& task, std::int64_t max);
    void Debug(const std::string& line) const;
};
