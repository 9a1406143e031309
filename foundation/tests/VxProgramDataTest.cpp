// The Python module search path over real folder trees.
#include "foundation/system/VxOsUtil.h"
#include "foundation/system/VxProgramData.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestErrors.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A program folder four levels below the tree's root.
struct ProgramTree {
    VxTempFolder root;
    // Initialized from root, so it has to be declared after it: members are set up in the order of
    // their declaration.
    std::string program = root.File("w/x/y/z");
    ProgramTree() { std::filesystem::create_directories(program); }
};

}  // namespace

TEST(VxProgramData, ModulesAreFoundBelowTheProgramFolderOrUpToThreeFoldersHigher)
{
    ProgramTree tree;
    tree.root.Write("w/x/y/lib/vxReportEngine/Python/lib/vxtl_plugin.py");   // one up
    tree.root.Write("w/x/y/updatelist.py");                                  // one up
    tree.root.Write("w/lib/vxConfig/Python/vx_config.pyc");                  // three up, .pyc only
    tree.root.Write("w/x/y/z/lib/vxLogging/Python/vx_logger.py");            // below
    const std::string p = tree.program;
    // One folder comes back per module, in the table's order: plug-in, update list, configuration,
    // logger. Each is the program folder with "/.." added per level climbed, and is not shortened,
    // so the expected texts must keep the dots.
    EXPECT_EQ(FindPythonModuleFolders(p, PythonModuleTable()),
              (std::vector<std::string>{p + "/../lib/vxReportEngine/Python/lib", p + "/..",
                                        p + "/../../../lib/vxConfig/Python", p + "/lib/vxLogging/Python"}));

    // The program folder itself wins over the folders further down the list.
    tree.root.Write("w/x/y/z/vx_config.py");
    // Index 2 is the configuration module. Its copy three levels up is still there but is now
    // passed over.
    EXPECT_EQ(FindPythonModuleFolders(p, PythonModuleTable())[2], p);
}

TEST(VxProgramData, EachMissingModuleRaisesItsOwnTextInSearchOrder)
{
    const char* files[] = {"lib/vxtl_plugin.py", "updatelist.py", "lib/vxConfig/Python/vx_config.py",
                           "lib/vxLogging/Python/vx_logger.py"};
    const char* messages[] = {"Unable to locate the Python plug-in class!",
                              "Unable to locate the Python update list class!",
                              "Unable to locate the Python configuration class!",
                              "Unable to locate the Python logger class!"};
    for (int missing = 0; missing < 4; ++missing) {
        // A fresh tree each round, so that files from an earlier round can't satisfy the search.
        ProgramTree tree;
        for (int i = 0; i < 4; ++i) {
            if (i != missing)
                tree.root.Write(std::string("w/x/y/z/") + files[i]);
        }
        // Four folders up is too far.
        tree.root.Write(files[missing]);
        // The stray copy lies in the root, which is the program folder plus four "/..", one level
        // beyond the search. The three other modules are present, so the message must be the
        // missing one's own.
        EXPECT_EQ(ErrorOf([&] { FindPythonModuleFolders(tree.program, PythonModuleTable()); }), messages[missing]);
    }
    // With all four missing, the first module in the table is the one reported.
    ProgramTree empty;
    EXPECT_EQ(ErrorOf([&] { FindPythonModuleFolders(empty.program, PythonModuleTable()); }),
              "Unable to locate the Python plug-in class!");
}

TEST(VxProgramData, ModulesOnlyInAnInstallationFolderGiveThatFolderOncePerModule)
{
    ProgramTree tree;
    const std::string installed = tree.root.File("installed/lib");
    for (const char* module : {"vxtl_plugin", "updatelist", "vx_config", "vx_logger"})
        tree.root.Write(std::string("installed/lib/") + module + ".py");
    // The program's table with its installation folders moved into the tree.
    TVxPythonModuleTable table = PythonModuleTable();
    for (TVxPythonModule& module : table) {
        // The text is const and declared before the table, so the pointer taken here stays valid
        // for as long as the table uses it. The table itself is a copy, which leaves the program's
        // own unchanged.
        module.folders[5] = installed.c_str();
        module.folders[6] = "/nonexistent/second/install";
    }
    // The shared folder is listed four times, since results are kept one per module and not
    // merged.
    EXPECT_EQ(FindPythonModuleFolders(tree.program, table), std::vector<std::string>(4, installed));
    // In the program's own table, entry 5 must be an absolute path, unlike the folders found
    // relative to the program.
    for (const TVxPythonModule& module : PythonModuleTable())
        EXPECT_EQ(std::string(module.folders[5]).front(), '/') << module.moduleName;
}

TEST(VxProgramData, TheProgramFolderIsTheExecutablesFolder)
{
    TPVxProgramData data;
    EXPECT_EQ(data.GetProgramFolder(), GetProgramDir());
    // The running program is the test binary, so this name has to follow the build target's name.
    EXPECT_TRUE(std::filesystem::exists(data.GetProgramFolder() + "/vx_foundation_tests"));
}
