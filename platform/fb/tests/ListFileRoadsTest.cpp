// The roads check of list-file replacement: every place in the product
// sources that renames or copies a file over another (rename, copy_file,
// CopyFileOver, QFile::copy, os.replace, shutil.copy...) either is the one
// road, ReplaceListFile, which holds the engine's lock on the list's file
// across the replacement, or is named below, file and call, with the reason
// its target is never a list. A replacement added past ReplaceListFile fails
// here with its file, line and call.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The calls allowed outside ReplaceListFile, each by its text (white space
// run together, as a failure prints it), with the reason its target is not
// a list. A call named here that no longer stands in its file fails as stale.
struct Exception {
    const char* file;
    const char* reason;
    std::vector<const char*> calls;
};

const std::vector<Exception> kExceptions = {
    {"platform/fb/VxListFileReplace.cpp", "the one road itself, under the engine's lock on the list",
     {"std::rename(replacement.c_str(), listFile.c_str())"}},
    {"session/list/TPdmList.cpp",
     "a restored list copied to a temporary name beside its list, which then takes the list's place by ReplaceListFile",
     {"CopyFileOver(restored, beside)"}},
    {"platform/os/StagedOutput.cpp", "the staged writer; a list reaches it only through CopyFileOver, checked here",
     {"::rename(output->path_.c_str(), output->target_.c_str())"}},
    {"platform/os/Files.cpp", "a rename that never replaces anything (RENAME_NOREPLACE)",
     {"renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE)"}},
    {"platform/fb/VxFBEngine.cpp", "each process's private copy of the program database", {"fs::rename(part, copy, ec)"}},
    {"platform/registry/HiveFile.cpp", "the registry hives", {"rename(temp.c_str(), path.c_str())"}},
    {"foundation/system/VxIniFile.cpp", "settings files", {"std::rename(temporary.c_str(), path_.c_str())"}},
    {"import/driver/TConversionLog.cpp", "the import's conversion log", {"std::filesystem::rename(fileName_, fileName, ec)"}},
    {"shell/window/TPfmMainLists.cpp", "a roll-back's own backup (.zcb) marked as used (.zcr)",
     {"fs::rename(backup, fs::path(backup).replace_extension(\".zcr\"), ignored)"}},
};

// Files and folders of the tree that are no part of the product.
const std::set<std::string> kNotTheProduct = {
    "bench", "build", "cmake", "db", "docs", "scripts", "testdata", "testsupport", "tools/communicator-stand-in",
    "tools/https-stand-in", "tools/ui-script", "tools/form-demo", "tools/make-close-fixture",
    "tools/make-postal-tables", "tools/make-qpv2-folder", "tools/close-sort-input", "tools/make-sample-list",
    "tools/time-list-backup", "tools/config-keys", "tools/make-form-package", "statements/forms/draw-forms.py",
};

const std::regex kCppReplace(
    R"((?:^|[^\w.>])(?:std::|::)?(?:filesystem::|fs::)?(?:rename|renameat2?)\s*\()"
    R"(|\bcopy_file\s*\(|\b(?:fs|filesystem|QFile)::(?:copy|rename)\s*\(|(?:\.|->)rename\s*\(|\bCopyFileOver\s*\()");
const std::regex kPythonReplace(R"(\bos\.(?:rename|replace|renames)\s*\(|\bshutil\.(?:move|copy\w*)\s*\()");
const std::regex kThroughTheRoad(R"(\bReplaceListFile\s*\()");

// The source with its comments blanked (newlines kept, so offsets keep
// their lines); string literals stay, as a call's arguments hold them.
std::string WithoutComments(std::string text, bool python)
{
    enum { Code, Line, Block, String } state = Code;
    char quote = '"';
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        if (state == Code) {
            if ((python && c == '#') || (!python && c == '/' && next == '/')) {
                state = Line;
                text[i] = ' ';
            } else if (!python && c == '/' && next == '*') {
                state = Block;
                text[i] = text[i + 1] = ' ';
                ++i;
            } else if (c == '"' || c == '\'') {
                state = String;
                quote = c;
            }
        } else if (state == Line) {
            if (c == '\n')
                state = Code;
            else
                text[i] = ' ';
        } else if (state == Block) {
            if (c == '*' && next == '/') {
                text[i] = text[i + 1] = ' ';
                ++i;
                state = Code;
            } else if (c != '\n') {
                text[i] = ' ';
            }
        } else if (c == '\\') {
            ++i;
        } else if (c == quote || c == '\n') {
            state = Code;
        }
    }
    return text;
}

// The call at `position` as the exceptions name it: from the called name to
// its closing parenthesis, white space run together.
std::string CallText(const std::string& code, std::size_t position)
{
    const auto isName = [&](std::size_t at) {
        return std::isalnum(static_cast<unsigned char>(code[at])) || code[at] == '_' || code[at] == ':' ||
               code[at] == '.' || code[at] == '>' || code[at] == '-';
    };
    while (position < code.size() && !isName(position))
        ++position;
    while (position > 0 && isName(position - 1) && code[position - 1] != '.' && code[position - 1] != '>')
        --position;
    std::size_t end = code.find('(', position);
    for (int depth = 0; end < code.size(); ++end) {
        if (code[end] == '"') {
            for (++end; end < code.size() && code[end] != '"'; ++end)
                if (code[end] == '\\')
                    ++end;
        } else if (code[end] == '(') {
            ++depth;
        } else if (code[end] == ')' && --depth == 0) {
            ++end;
            break;
        }
    }
    std::string text;
    for (std::size_t i = position; i < end && i < code.size(); ++i) {
        if (!std::isspace(static_cast<unsigned char>(code[i])))
            text += code[i];
        else if (!text.empty() && text.back() != ' ' && text.back() != '(')
            text += ' ';
    }
    return text;
}

// A function declared or defined, not called: "void CopyFileOver(const ...".
bool IsDeclaration(const std::string& code, std::size_t position)
{
    const std::size_t lineStart = code.rfind('\n', position) + 1;
    static const std::regex typeBefore(R"(([A-Za-z_][\w:<>]*[\w>&*])\s+[\w:]*\s*$)");
    static const std::set<std::string> keywords = {"return", "else", "do", "throw", "not", "and", "or"};
    std::smatch before;
    const std::string head = code.substr(lineStart, position - lineStart);
    return std::regex_search(head, before, typeBefore) && !keywords.count(before[1].str());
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
    std::string call;
};

struct Scan {
    std::vector<Road> roads;
    int throughTheRoad = 0;
    int files = 0;
};

Scan ScanProduct(const fs::path& root)
{
    Scan scan;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::path relative = fs::relative(it->path(), root);
        if (NotTheProduct(relative)) {
            if (it->is_directory())
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = relative.extension().string();
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h" && extension != ".py"))
            continue;
        ++scan.files;
        std::ifstream in(it->path(), std::ios::binary);
        const bool python = extension == ".py";
        const std::string code =
            WithoutComments(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), python);
        for (auto m = std::sregex_iterator(code.begin(), code.end(), kThroughTheRoad); m != std::sregex_iterator(); ++m)
            if (!IsDeclaration(code, static_cast<std::size_t>(m->position())))
                ++scan.throughTheRoad;
        const std::regex& shape = python ? kPythonReplace : kCppReplace;
        for (auto m = std::sregex_iterator(code.begin(), code.end(), shape); m != std::sregex_iterator(); ++m) {
            const std::size_t at = static_cast<std::size_t>(m->position());
            if (!python && IsDeclaration(code, at + m->length() - 1))
                continue;
            const int line = 1 + static_cast<int>(std::count(code.begin(), code.begin() + static_cast<long>(at), '\n'));
            scan.roads.push_back({relative.generic_string(), line, CallText(code, at)});
        }
    }
    return scan;
}

}  // namespace

TEST(ListFileRoads, EveryFileReplacementThatCanHitAListGoesThroughReplaceListFile)
{
    const Scan scan = ScanProduct(VX_SOURCE_DIR);
    ASSERT_GT(scan.files, 500) << "the product sources were not found under " << VX_SOURCE_DIR;
    std::set<std::pair<std::size_t, std::size_t>> used;  // (exception, call)
    std::string bypasses;
    for (const Road& road : scan.roads) {
        bool named = false;
        for (std::size_t e = 0; e < kExceptions.size(); ++e)
            for (std::size_t c = 0; c < kExceptions[e].calls.size(); ++c)
                if (road.file == kExceptions[e].file && road.call == kExceptions[e].calls[c]) {
                    used.insert({e, c});
                    named = true;
                }
        if (!named)
            bypasses += road.file + ":" + std::to_string(road.line) + ": " + road.call + "\n";
    }
    std::string stale;
    for (std::size_t e = 0; e < kExceptions.size(); ++e)
        for (std::size_t c = 0; c < kExceptions[e].calls.size(); ++c)
            if (!used.count({e, c}))
                stale += std::string(kExceptions[e].file) + ": " + kExceptions[e].calls[c] + " (" +
                         kExceptions[e].reason + ")\n";
    std::cout << "List file roads: " << scan.files << " product files; " << scan.throughTheRoad
              << " calls of ReplaceListFile; " << scan.roads.size() << " renames and copies over a file, "
              << used.size() << " of them named with the reason their target is no list" << std::endl;
    EXPECT_GE(scan.throughTheRoad, 4) << "the roads through ReplaceListFile were not found";
    EXPECT_EQ(bypasses, "") << "Replace a list's file through ReplaceListFile (platform/fb/VxListFileReplace.h), "
                               "or name the call among the exceptions with the reason its target is never a list.";
    EXPECT_EQ(stale, "") << "Exceptions that no longer match anything: take them off the list.";
}
