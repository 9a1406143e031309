// TPdmDeDupeList: a second list connection, independent of the open list,
// with which the close of issue reads the active subscribers of the other
// lists in the open list's folder (address and CASS ids) to leave out
// duplicate addresses. It logs in as the list connection does.
#pragma once

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBTransaction.h"

#include <functional>
#include <string>

class TPdmDeDupeList {
public:
    TPdmDeDupeList();
    ~TPdmDeDupeList();
    TPdmDeDupeList(const TPdmDeDupeList&) = delete;
    TPdmDeDupeList& operator=(const TPdmDeDupeList&) = delete;

    void OpenDeDupeList(const std::string& listFileName);
    void CloseDeDupeList();
    bool Connected() const { return dbcDeDupeList.Connected(); }

    // fdsAddress: the active subscribers (np_status_id 1) as ADDRESS_ID and
    // CASS_ID (null: 0), ordered by CASS_ID then ADDRESS_ID.
    void ForEachActiveAddress(const std::function<void(int addressId, int cassId)>& visit);

    TVxFBDatabase dbcDeDupeList;
    TVxFBTransaction ibtDeDupeList {dbcDeDupeList, TVxFBTransaction::Mode::ReadWrite};

    // The state flags, cleared when a list is opened.
    bool ListChecked = false;
    bool ListUsable = false;
    bool ModuleReady = false;

private:
    void dbcDeDupeListBeforeConnect();
};

// The one module of the run (set while it lives).
extern TPdmDeDupeList* dmDeDupeList;
