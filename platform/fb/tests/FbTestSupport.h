// A temporary folder per test, removed with everything in it, and a fresh
// embedded database inside it.
#pragma once

#include "platform/fb/TVxFBDatabase.h"

#include <filesystem>
#include <memory>
#include <string>

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxfb-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline std::unique_ptr<TVxFBDatabase> CreateTestDatabase(const std::string& file, int dialect = 3)
{
    auto db = std::make_unique<TVxFBDatabase>();
    db->DatabaseName = file;
    db->SQLDialect = dialect;
    db->CreateDatabase();
    return db;
}
