// The list's pages written out in the engine's order (see ListPageCheckpoint.h).
#include "closeissue/sortinput/ListPageCheckpoint.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

namespace closeissue {

void CheckpointListPages(TVxFBDatabase& db)
{
    // A generator step is a write of the transaction (so its commit writes
    // the pointer pages out) and no row; the number is given back at once,
    // and a close is alone on the list, so no one takes it meanwhile.
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadWrite);
    TVxFBQuery q(db, tr);
    q.SetSQL("select gen_id(GEN_TBL_ADDRESS_ID, 1) + gen_id(GEN_TBL_ADDRESS_ID, -1) from RDB$DATABASE");
    q.ExecQuery();
    q.Close();
    tr.Commit();
}

}  // namespace closeissue
