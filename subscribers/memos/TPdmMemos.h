// TPdmMemos: the memos of the subscriber on the screen (TBL_MEMO), newest
// first, with what the "Memos" tab shows of each: the memo type's name,
// the start or stop reason, what the memo records and the route.
// TPdmEditMemo: the one memo being added, edited or removed, and the home
// delivery routes a memo may name. Each module has its own transaction;
// a memo's change is committed by itself, apart from the subscriber's.
#pragma once

#include "base/VxCalendar.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TPdmList;

// What one memo row shows beside its stored columns.
struct TMemoText {
    std::string TypeName;  // MEMO_TYPE_LOOKUP
    std::string Reason;    // REASON
    std::string SSReason;  // SS_REASON
    std::string AltYesNo;  // ALT_ADDR_YES_NO
    std::string What;      // WHAT
};

class TPdmMemos {
public:
    explicit TPdmMemos(TPdmList* list = nullptr);
    ~TPdmMemos();
    TPdmMemos(const TPdmMemos&) = delete;
    TPdmMemos& operator=(const TPdmMemos&) = delete;

    TVxFBTransaction& ibtMemos();
    // The subscriber's memos (parameter ADDRESS_ID).
    TVxFBDataSet& fdsMemos();
    // The shown texts of the current memo row.
    TMemoText CurrentText();

    // RECORD_PART 1, 4, 6, 11, 14, 16 start a delivery; 2, 5, 7, 12, 15, 17 stop one.
    static bool IsStartPart(int recordPart);
    static bool IsStopPart(int recordPart);
    // WHAT of a record part (none: null) with its delivery type's description
    // (empty: none found).
    static std::string WhatText(const TVxFBValue& recordPart, const std::string& deliveryType);
    // REASON of a general memo: the non-null lines trimmed, joined by blanks.
    static std::string GeneralReason(const std::vector<TVxFBValue>& lines);

    void Clear();

private:
    TPdmList& List() const;
    const std::string& MemoTypeName(int type);

    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TVxFBDataSet> memos_;
    std::map<int, std::string> typeNames_;
    bool typesRead_ = false;
};

class TPdmEditMemo {
public:
    explicit TPdmEditMemo(TPdmList* list = nullptr);
    ~TPdmEditMemo();
    TPdmEditMemo(const TPdmEditMemo&) = delete;
    TPdmEditMemo& operator=(const TPdmEditMemo&) = delete;

    TVxFBTransaction& ibtMemo();
    // One memo by the parameter MEMO_ID; a new row takes its key from GEN_TBL_MEMO_ID.
    TVxFBDataSet& fdsMemo();
    // Home delivery routes below 995: id and "H" + three digits + blank + name.
    std::vector<std::pair<int, std::string>> DeliveryRoutes();

    void Clear();

private:
    TPdmList& List() const;

    TPdmList* list_;
    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TVxFBDataSet> memo_;
};
