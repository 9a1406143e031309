// Fresh and restored embedded databases of tests.
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/os/Processes.h"

#include <filesystem>
#include <stdexcept>

std::unique_ptr<TVxFBDatabase> CreateTestDatabase(const std::string& file, int dialect)
{
    auto db = std::make_unique<TVxFBDatabase>();
    db->DatabaseName = file;
    db->SQLDialect = dialect;
    db->CreateDatabase();
    return db;
}

void ExecTestSql(TVxFBDatabase& db, const std::string& sql)
{
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    q.ParamCheck = false;
    q.SetSQL(sql);
    q.ExecQuery();
    tr.Commit();
}

std::string TestProgramDir() { return VX_PROGRAM_DIR; }

std::string RestoreTestTemplate(const std::string& templ, const std::string& target)
{
    namespace fs = std::filesystem;
    const fs::path packed = fs::path(target).replace_extension(".fbk.bz2");
    const fs::path backup = fs::path(target).replace_extension(".fbk");
    fs::copy_file(fs::path(TestProgramDir()) / templ, packed, fs::copy_options::overwrite_existing);
    if (vxos::RunProgramAndWait({"bzip2", "-df", packed.string()}) != 0)
        throw std::runtime_error("bzip2 could not unpack " + templ);
    const int gbak = vxos::RunProgramAndWait({"gbak", "-c", "-user", "SYSDBA", backup.string(), target});
    fs::remove(backup);
    if (gbak != 0) throw std::runtime_error("gbak could not restore " + templ);
    return target;
}
