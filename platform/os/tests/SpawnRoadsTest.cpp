// The roads check of started programs: every place in the product sources
// that starts another program goes through the one spawner (vxos::Spawn and
// the calls built on it, which close every descriptor but the standard
// three in the started program) or is named, file and call, among the
// exceptions below with its reason. A program started past the spawner
// (QProcess, fork and exec, system, popen, posix_spawn, Python's
// subprocess) would inherit the list files and server connections this
// program holds; it fails here with its file, line and call.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The starts that are the spawner itself or are exempt, and why: each names
// its file and the call it allows, as the failure prints it. A call named
// here that no longer stands in its file fails as stale.
struct Exception {
    const char* file;
    const char* call;
    const char* reason;
};

const std::vector<Exception> kExceptions = {
    {"platform/os/Processes.cpp", "posix_spawnp(", "the one spawner"},
};

// Files and folders that are no part of the product, and why.
const std::map<std::string, std::string> kNotTheProduct = {
    {"bench", "benchmarks"},
    {"build", "the build tree"},
    {"cmake", "build steps"},
    {"db", "the database's schema sources"},
    {"docs", "documentation"},
    {"scripts", "install and test scripts"},
    {"testdata", "test data"},
    {"testsupport", "the tests' own helpers"},
    {"tools/communicator-stand-in", "a test stand-in"},
    {"tools/https-stand-in", "a test stand-in"},
    {"tools/service-stand-in", "a test stand-in"},
    {"tools/ui-script", "drives the program in tests and demos"},
    {"tools/form-demo", "a demo of the dialog base, for screenshots"},
    {"tools/make-close-fixture", "a fixture generator"},
    {"tools/make-edoc-fixture", "a fixture generator"},
    {"tools/make-postal-tables", "a fixture generator"},
    {"tools/make-qpv2-folder", "a fixture generator"},
    {"tools/make-sample-list", "makes the sample list of `make run`"},
    {"tools/time-list-backup", "a benchmark"},
    {"tools/config-keys", "a build step"},
    {"tools/make-form-package", "a build step"},
    {"statements/forms/draw-forms.py", "a build step"},
};

// One way of starting a program.
struct Shape {
    const char* name;
    std::regex pattern;
};

const std::vector<Shape>& CppShapes()
{
    static const std::vector<Shape> shapes = {
        {"posix_spawn", std::regex(R"(\bposix_spawnp?\s*\()")},
        {"fork", std::regex(R"((?:^|[^\w.>])(?:::)?v?fork\s*\()")},
        {"exec", std::regex(R"((?:^|[^\w.>])(?:::)?exec(?:l|le|lp|v|ve|vp|vpe)\s*\()")},
        {"system or popen", std::regex(R"((?:^|[^\w.>])(?:std::|::)?(?:system|popen)\s*\()")},
        {"QProcess", std::regex(R"(\bQProcess\b(?!Environment))")},
        {"desktop opener", std::regex(R"(\bQDesktopServices::openUrl\s*\()")},
    };
    return shapes;
}

const std::vector<Shape>& PythonShapes()
{
    static const std::vector<Shape> shapes = {
        {"subprocess", std::regex(R"(\bsubprocess\.\w+)")},
        {"os start", std::regex(R"(\bos\.(?:system|popen|fork|forkpty|exec\w*|spawn\w*|posix_spawn\w*)\s*\()")},
        {"pty start", std::regex(R"(\bpty\.(?:spawn|fork)\s*\()")},
    };
    return shapes;
}

// The spawner's own names: a start through it.
const std::regex kThroughTheSpawner(R"(\bvxos::(?:Spawn|StartProgram|RunProgramAndWait|ReadProgramOutput|OpenOnDesktop)\s*\()");

// The source with comments and string literals blanked (newlines kept).
std::string CodeOnly(const std::string& text, bool python)
{
    std::string out = text;
    enum { Code, Line, Block, String } state = Code;
    char quote = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case Code:
            if ((python && c == '#') || (!python && c == '/' && next == '/')) {
                state = Line;
                out[i] = ' ';
            } else if (!python && c == '/' && next == '*') {
                state = Block;
                out[i] = ' ';
            } else if (c == '"' || c == '\'') {
                state = String;
                quote = c;
            }
            break;
        case Line:
            if (c == '\n') state = Code;
            else out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size() && out[i + 1] != '\n') out[++i] = ' ';
            } else if (c == quote || c == '\n') {
                state = Code;
            } else {
                out[i] = ' ';
            }
            break;
        }
    }
    return out;
}

bool NotTheProduct(const fs::path& relative)
{
    fs::path prefix;
    for (const fs::path& part : relative) {
        prefix /= part;
        const std::string name = part.string();
        if (name.empty() || name[0] == '.' || name == "tests" || name.rfind("build", 0) == 0 ||
            kNotTheProduct.count(prefix.generic_string()))
            return true;
    }
    return false;
}

struct Road {
    std::string file;
    int line;
    std::string shape;
    std::string call;  // the matched text, as an exception names it
};

struct Scan {
    std::vector<Road> roads;
    int throughTheSpawner = 0;
};

Scan ScanProduct(const fs::path& root)
{
    Scan scan;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (NotTheProduct(relative)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        const std::string extension = relative.extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".py")) continue;
        const bool python = extension == ".py";
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string code = CodeOnly(text.str(), python);
        std::istringstream lines(code);
        int number = 0;
        for (std::string line; std::getline(lines, line);) {
            ++number;
            if (line.find("#include") != std::string::npos) continue;
            for (const Shape& shape : python ? PythonShapes() : CppShapes())
                for (std::sregex_iterator m(line.begin(), line.end(), shape.pattern), end; m != end; ++m) {
                    std::string call = m->str();
                    call.erase(0, call.find_first_not_of(" \t(!=,;&|"));
                    call.erase(std::remove(call.begin(), call.end(), ' '), call.end());
                    scan.roads.push_back({relative.generic_string(), number, shape.name, call});
                }
            scan.throughTheSpawner += static_cast<int>(
                std::distance(std::sregex_iterator(line.begin(), line.end(), kThroughTheSpawner), std::sregex_iterator()));
        }
    }
    return scan;
}

}  // namespace

TEST(SpawnRoads, EveryStartedProgramGoesThroughTheOneSpawner)
{
    const Scan scan = ScanProduct(vxtest::SourceFolder());
    std::set<std::size_t> used;
    std::string failures;
    for (const Road& road : scan.roads) {
        bool allowed = false;
        for (std::size_t e = 0; e < kExceptions.size(); ++e)
            if (road.file == kExceptions[e].file && road.call == kExceptions[e].call) {
                allowed = true;
                used.insert(e);
            }
        if (!allowed)
            failures += road.file + ":" + std::to_string(road.line) + ": " + road.shape + " \"" + road.call +
                        "\" starts a program past the spawner: use vxos::Spawn or vxos::StartProgram "
                        "(platform/os/Processes.h), which close every descriptor but the standard three\n";
    }
    for (std::size_t e = 0; e < kExceptions.size(); ++e)
        if (!used.count(e))
            failures += std::string("stale exception: ") + kExceptions[e].file + " no longer calls \"" + kExceptions[e].call +
                        "\" (" + kExceptions[e].reason + ")\n";
    std::cout << "started programs: " << scan.roads.size() << " raw starts (the spawner's own among them), "
              << scan.throughTheSpawner << " starts through the spawner\n";
    EXPECT_EQ(failures, "");
    EXPECT_GT(scan.throughTheSpawner, 5) << "the scan found no start through the spawner: it checks nothing";
}
