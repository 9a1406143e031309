// A temporary folder per test, and the registry hives pointed into it, so
// tests never touch the user's own settings.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

class VxTempFolder {
public:
    VxTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxfound-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~VxTempFolder() { std::filesystem::remove_all(path_); }
    VxTempFolder(const VxTempFolder&) = delete;
    VxTempFolder& operator=(const VxTempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Writes a file (and its folders) below this folder; gives its path.
    std::string Write(const std::string& name, const std::string& text = "") const
    {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::string path_;
};

// Points both registry hives into a fresh temporary folder for its lifetime.
class VxTestHives {
public:
    VxTestHives()
    {
        setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
        setenv("VX_MACHINE_DIR", (folder_ / "machine").c_str(), 1);
    }
    ~VxTestHives()
    {
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("VX_MACHINE_DIR");
    }
    const VxTempFolder& folder() const { return folder_; }

private:
    VxTempFolder folder_;
};
