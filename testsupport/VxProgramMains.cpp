// The programs' main() (see VxProgramMains.h).
#include "testsupport/VxProgramMains.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace vxtest {

// A folder that does not exist sets `ec` when its iterator is made, so the loop body never runs
// for it and the other folders are still read. The paths are relative to `root` with forward
// slashes, so a source reads "tools/x/main.cpp".
std::vector<std::string> ProgramSources(const fs::path& root)
{
    std::vector<std::string> files;
    for (const char* folder : {"app", "bench", "shell", "tools"}) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root / folder, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_directory()) {
                // Keeps the walk from going down into this one folder; the next increment then
                // moves on to its neighbour.
                if (name == "tests" || name[0] == '.') it.disable_recursion_pending();
                continue;
            }
            const std::string extension = it->path().extension().string();
            if (it->is_regular_file() && (extension == ".cpp" || extension == ".h"))
                files.push_back(fs::relative(it->path(), root).generic_string());
        }
    }
    // A directory walk gives its entries in no promised order, so the sort is what fixes it.
    std::sort(files.begin(), files.end());
    return files;
}

void CopyProgramSources(const fs::path& from, const fs::path& to)
{
    // The list is complete before the first copy, so files written below `to` are not met by the
    // walk even when `to` lies inside `from`.
    for (const std::string& file : ProgramSources(from)) {
        fs::create_directories((to / file).parent_path());
        fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing);
    }
}

namespace {

// The token after the match of the bracket at `open` (or the end).
std::size_t Matching(const std::vector<TToken>& tokens, std::size_t open, const char* left, const char* right)
{
    // The index returned is that of the closing bracket itself, so a caller adds one to step past
    // it. For "f(a(b))" with `open` at the first "(", depth goes 1, 2, 1, 0 and the last ")" is
    // given.
    int depth = 0;
    for (std::size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i].Kind != TToken::Punct) continue;
        if (tokens[i].Text == left) ++depth;
        if (tokens[i].Text == right && --depth == 0) return i;
    }
    return tokens.size();
}

// The functions a file defines, by name: where each body begins and ends.
std::multimap<std::string, std::pair<std::size_t, std::size_t>> Definitions(const TVxSource& source)
{
    static const std::set<std::string> kStatements = {"if", "for", "while", "switch", "catch", "return", "sizeof"};
    std::multimap<std::string, std::pair<std::size_t, std::size_t>> bodies;
    const std::vector<TToken>& tokens = source.Tokens();
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        // A word before "(" may be a call, a definition or a statement. The statement words are
        // dropped here, because `if (x) {` has the same shape as a definition.
        if (tokens[i].Kind != TToken::Word || tokens[i + 1].Text != "(" || kStatements.count(tokens[i].Text)) continue;
        std::size_t open = Matching(tokens, i + 1, "(", ")") + 1;
        while (open < tokens.size() && tokens[open].Kind == TToken::Word &&
               (tokens[open].Text == "const" || tokens[open].Text == "noexcept" || tokens[open].Text == "override"))
            ++open;
        // What follows the parameter list decides: a "{" is a body, while a plain call has ";" or
        // an operator there.
        if (open >= tokens.size() || tokens[open].Text != "{") continue;
        const std::size_t close = Matching(tokens, open, "{", "}");
        // Bodies are kept as character offsets, not token indexes, so that they can be compared
        // with TCall::At. A body without its closing brace runs to the end of the code.
        bodies.emplace(tokens[i].Text, std::make_pair(tokens[open].At,
                                                      close < tokens.size() ? tokens[close].At : source.Code().size()));
    }
    return bodies;
}

}  // namespace

std::vector<TProgramMain> ProgramMains(const fs::path& root)
{
    std::vector<TProgramMain> mains;
    for (const std::string& file : ProgramSources(root)) {
        if (fs::path(file).extension() != ".cpp") continue;
        const TVxSource source = ReadSource(root, file);
        const auto bodies = Definitions(source);
        const auto main = bodies.find("main");
        if (main == bodies.end()) continue;
        // main()'s calls and those of the file's own functions it calls, on down.
        const std::vector<TCall> calls = source.Calls();
        TProgramMain found {file, source.LineOf(main->second.first), {}};
        std::vector<std::pair<std::size_t, std::size_t>> open = {main->second};
        // Holding "main" from the start and every name once followed, this set ends the walk when
        // functions call themselves or each other.
        std::set<std::string> seen = {"main"};
        while (!open.empty()) {
            const auto [begin, end] = open.back();
            open.pop_back();
            for (const TCall& call : calls) {
                if (call.At <= begin || call.At >= end) continue;
                // The call is recorded before the test for names already seen, so a function
                // called twice is listed twice though its body is read once.
                found.Calls.push_back(call);
                if (!call.Receiver.empty() || !seen.insert(call.Name).second) continue;
                const auto [first, last] = bodies.equal_range(call.Name);
                // Calls are matched by name alone, so every overload of that name is followed.
                for (auto it = first; it != last; ++it) open.push_back(it->second);
            }
        }
        mains.push_back(std::move(found));
    }
    return mains;
}

}  // namespace vxtest
