// Temporary folders and registry hives of tests.
#include "testsupport/VxTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

VxTempFolder::VxTempFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "vxtest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("Cannot make a temporary folder");
    path_ = pattern;
}

VxTempFolder::~VxTempFolder()
{
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string VxTempFolder::Write(const std::string& name, const std::string& text) const
{
    const std::filesystem::path file = std::filesystem::path(path_) / name;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
    return file.string();
}

VxTestHives::VxTestHives()
{
    setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
    setenv("VX_MACHINE_DIR", folder_.File("machine").c_str(), 1);
}

VxTestHives::~VxTestHives()
{
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("VX_MACHINE_DIR");
}
