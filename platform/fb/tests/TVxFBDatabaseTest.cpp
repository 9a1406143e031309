// The attachment's options on an embedded database in a temporary folder:
// the file's page cache, which the engine keeps in the file's header.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

namespace {

// The pages the engine caches for the database the attachment is on.
int CachedPages(TVxFBDatabase& db)
{
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL("select MON$PAGE_BUFFERS from MON$DATABASE");
    q.ExecQuery();
    const int pages = q.Fields(0).AsInteger();
    q.Close();
    tr.Commit();
    return pages;
}

}  // namespace

TEST(DatabaseTest, TheFilesPageCacheHoldsFromTheFirstAttachmentOnAndForEveryLaterOpening)
{
    VxTempFolder tmp;
    const std::string file = tmp.File("cache.fdb");
    CreateTestDatabase(file)->Disconnect();
    {
        TVxFBDatabase first;
        first.DatabaseName = file;
        first.FilePageBuffers = 3000;
        first.Connect();
        EXPECT_EQ(CachedPages(first), 3000) << "the attachment that opens the file";
        first.Disconnect();
    }
    TVxFBDatabase later;
    later.DatabaseName = file;
    later.Connect();
    EXPECT_EQ(CachedPages(later), 3000) << "an opening that asks nothing: the file's header";
    later.Disconnect();
}
