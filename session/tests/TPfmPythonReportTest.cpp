// The Python task window finds the module folders of the program: the
// configuration and logger classes are required, the plug-in finder and the
// list update come with the online services.
#include "session/python/TPfmPythonReport.h"

#include "base/VxException.h"

#include <filesystem>

#include <gtest/gtest.h>

TEST(PythonTaskWindow, ModuleFoldersOfTheProgramFolder)
{
    bool plugins = true;
    auto folders = TPfmPythonReport::ModuleFolders(VX_PROGRAM_DIR, &plugins);
    ASSERT_GE(folders.size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(folders[folders.size() - 2] + "/vx_config.py")) << folders[0];
    EXPECT_TRUE(std::filesystem::exists(folders.back() + "/vx_logger.py"));
    EXPECT_EQ(plugins, folders.size() == 4);

    auto empty = std::filesystem::temp_directory_path() / "vx-no-program";
    std::filesystem::create_directories(empty);
    try {
        TPfmPythonReport::ModuleFolders(empty.string());
        if (!std::filesystem::exists("/opt/Vextorial/Roriravidev/lib/vx_config.py")) FAIL() << "no error";
    } catch (const EVxException& e) {
        EXPECT_STREQ(e.what(), "Unable to locate the Python configuration class!");
    }
    std::filesystem::remove_all(empty);
}
