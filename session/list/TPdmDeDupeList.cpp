// The second list connection.
#include "session/list/TPdmDeDupeList.h"

#include "platform/fb/TVxFBQuery.h"
#include "session/list/TPdmUser.h"

// Reads the active subscriber addresses of another list over a connection of its own, so the open
// list's transactions stay untouched. OpenDeDupeList drops any earlier connection, clears the
// check flags and connects; ForEachActiveAddress then passes the rows to a callback, and
// CloseDeDupeList or the destructor ends it.
TPdmDeDupeList* dmDeDupeList = nullptr;

TPdmDeDupeList::TPdmDeDupeList() = default;

TPdmDeDupeList::~TPdmDeDupeList()
{
    CloseDeDupeList();
}

void TPdmDeDupeList::dbcDeDupeListBeforeConnect()
{
    TPdmUser::ApplyConnectionParams(dbcDeDupeList.Login);
}

void TPdmDeDupeList::OpenDeDupeList(const std::string& listFileName)
{
    CloseDeDupeList();
    ListChecked = false;
    ListUsable = false;
    dbcDeDupeListBeforeConnect();
    dbcDeDupeList.DatabaseName = listFileName;
    dbcDeDupeList.Connect();
}

void TPdmDeDupeList::CloseDeDupeList()
{
    if (!dbcDeDupeList.Connected()) return;
    if (ibtDeDupeList.InTransaction()) ibtDeDupeList.Rollback();
    dbcDeDupeList.Disconnect();
}

void TPdmDeDupeList::ForEachActiveAddress(const std::function<void(int addressId, int cassId)>& visit)
{
    TVxFBQuery fdsAddress(dbcDeDupeList, ibtDeDupeList);
    fdsAddress.SetSQL("select address_id, cass_id from tbl_address where np_status_id = 1 "
                      "order by cass_id, address_id");
    fdsAddress.ExecQuery();
    for (; !fdsAddress.Eof(); fdsAddress.Next())
        visit(fdsAddress.Fields(0).AsInteger(), fdsAddress.Fields(1).IsNull() ? 0 : fdsAddress.Fields(1).AsInteger());
    fdsAddress.Close();
    // Reached when the callback threw nothing; otherwise a transaction still active is rolled back
    // by CloseDeDupeList.
    ibtDeDupeList.Commit();
}
