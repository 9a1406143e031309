// TPdmStartStop: the list's start reasons and stop reasons (numbers 1 to 15,
// chosen by the program), each type in a transaction of its own. Memo
// records name a reason by number; when a reason is removed, the memos that
// use it are set back to reason 1 in the same transaction as the removal,
// so they are saved or discarded with it.
#pragma once

#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <string>

class TVxFBDatabase;

class TPdmStartStop {
public:
    explicit TPdmStartStop(TVxFBDatabase& db);

    TVxFBTransaction ibtStarts, ibtStops;
    TVxFBDataSet fdsStarts, fdsStops;

    static constexpr int LastReason = 15;

    // 1 start reasons, 2 stop reasons.
    TVxFBDataSet& Reasons(int type) { return type == 2 ? fdsStops : fdsStarts; }
    TVxFBTransaction& Transaction(int type) { return type == 2 ? ibtStops : ibtStarts; }
    static std::string KeyField(int type) { return type == 2 ? "STOP_REASON_ID" : "START_REASON_ID"; }
    static std::string TextField(int type) { return type == 2 ? "STOP_REASON" : "START_REASON"; }

    static std::string MemoCondition(int type, int reason);
    // The statement that finds the memo records using a reason of the type.
    static std::string MemoQuery(int type, int reason);
    // The number of memo records using the reason, read in the type's transaction.
    int MemoCount(int type, int reason);
    // Gives those memo records reason 1; pending in the type's transaction.
    void ResetMemos(int type, int reason);

private:
    TVxFBDatabase& db_;
};
