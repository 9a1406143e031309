// Shared set-up of the configuration tests (see ConfigTestSupport.h).
#include "ConfigTestSupport.h"

#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace fs = std::filesystem;

namespace configtest {

fs::path TempFolder()
{
    // One folder for the whole run: the engine and its hives live as long.
    static const VxTempFolder folder;
    return folder.Path();
}

namespace {

// Each engine enters itself in memory_engines under its scope, replacing the one before it, so a
// test reaches the newest engine there. An unknown key reads as None, and writes are also listed
// in memory_writes in order.
const char* MemoryEngine =
    "import vx_config\n"
    "class MemoryEngine(object):\n"
    "    def __init__(self, scope, hive, path):\n"
    "        self.values = {}\n"
    "        memory_engines[scope] = self\n"
    "        self.database = None\n"
    "    def change_database(self, name, user, password):\n"
    "        self.database = name\n"
    "    def read(self, key):\n"
    "        return self.values.get(key)\n"
    "    def write(self, key, text, default=None):\n"
    "        self.values[key] = text\n"
    "        memory_writes.append((key, text))\n"
    "memory_writes = []\n"
    "memory_engines = {}\n"
    "vx_config.ENGINE_KINDS['memory'] = MemoryEngine\n";

}  // namespace

TVxPythonEngine& Engine()
{
    // Runs once, on the first call. The variables are set before the start because Python copies
    // the environment when it loads its os module; set later, they would not be seen there.
    static TVxPythonEngine* engine = [] {
        ::setenv("TMPDIR", TempFolder().c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (TempFolder() / "config").c_str(), 1);
        ::setenv("VX_MACHINE_DIR", (TempFolder() / "machine").c_str(), 1);
        const std::string program = VX_PROGRAM_DIR;
        TVxPythonEngine& started =
            TVxPythonEngine::Start(program + "/lib/vxConfig/Python;" + program + "/lib/vxLogging/Python");
        ExecPythonScript(MemoryEngine, started);
        return &started;
    }();
    return *engine;
}

TVxPythonVar& Exchange()
{
    // Building the variable calls Engine(), so whichever of the two is asked for first starts
    // Python.
    static TVxPythonVar var(Engine());
    return var;
}

std::string SchemaFile() { return std::string(VX_PROGRAM_DIR) + "/vxConfig.xml"; }

std::string PythonText(const std::string& expression)
{
    // Wrapping the expression in str() lets lists and numbers come back as text too.
    return ExecPythonExpression("str(" + expression + ")", Exchange(), Engine()).ToString();
}

}  // namespace configtest
