// Fresh and restored embedded databases of tests.
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/os/Processes.h"

#include <filesystem>
#include <stdexcept>

#include <unistd.h>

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

std::string FileStamp(const std::string& file)
{
    namespace fs = std::filesystem;
    const auto size = fs::file_size(file);
    const auto time = fs::last_write_time(file).time_since_epoch().count();
    return std::to_string(size) + "-" + std::to_string(time);
}

std::string BuildCachedFile(const std::string& name, const std::function<void(const std::string& path)>& make)
{
    namespace fs = std::filesystem;
    const fs::path cached = fs::path(VX_TEST_CACHE_DIR) / name;
    if (fs::exists(cached))
        return cached.string();
    fs::create_directories(cached.parent_path());
    // Made under a name of this process, with the cached name's extension
    // (a list must end in .zcl), and renamed into place once whole.
    fs::path part = cached;
    part.replace_filename(".~" + std::to_string(::getpid()) + "-" + cached.filename().string());
    try {
        make(part.string());
        fs::rename(part, cached);
    } catch (...) {
        std::error_code ignored;
        fs::remove(part, ignored);
        throw;
    }
    return cached.string();
}

std::string CopyTestFile(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    return to;
}

std::string RestoreTestTemplate(const std::string& templ, const std::string& target)
{
    namespace fs = std::filesystem;
    const std::string source = (fs::path(TestProgramDir()) / templ).string();
    const std::string restored = BuildCachedFile(templ + "-" + FileStamp(source) + ".fdb", [&](const std::string& path) {
        const fs::path packed = fs::path(path).replace_extension(".fbk.bz2");
        const fs::path backup = fs::path(path).replace_extension(".fbk");
        fs::copy_file(source, packed, fs::copy_options::overwrite_existing);
        if (vxos::RunProgramAndWait({"bzip2", "-df", packed.string()}) != 0)
            throw std::runtime_error("bzip2 could not unpack " + templ);
        const int gbak = vxos::RunProgramAndWait({"gbak", "-c", "-user", "SYSDBA", backup.string(), path});
        fs::remove(backup);
        if (gbak != 0) throw std::runtime_error("gbak could not restore " + templ);
    });
    return CopyTestFile(restored, target);
}
