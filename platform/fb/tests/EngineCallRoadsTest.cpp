// The roads check of the engine's descriptors: the engine opens its files and
// connections without the close-on-exec mark at any call that attaches or
// runs SQL, so every call into the engine in the product sources goes
// through VxFBEngineCall, which marks what it opened, or VxFBAttachCall,
// which also holds it for this process alone (platform/fb/VxFBEngineCall.h);
// a call that attaches goes through VxFBAttachCall. The engine's pure helpers
// (decoders, buffers, message texts) touch no file. A Python module that
// loads a driver of its own reaches the engine past both: named here too. A
// call added past the two fails here with its file, line and call.
#include "testsupport/VxSourceReader.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// The engine's functions that enter no engine.
const std::set<std::string> kHelpers = {"isc_vax_integer", "isc_portable_integer", "isc_event_block",
                                        "isc_event_counts", "isc_free", "isc_sqlcode", "isc_sql_interprete",
                                        "isc_interprete", "fb_interpret", "fb_sqlstate"};
// The calls that attach: what they open stands for a hold on the database.
const std::set<std::string> kAttaching = {"isc_attach_database", "isc_create_database", "isc_service_attach",
                                          "isc_que_events"};
const char* const kPythonDrivers[] = {"fdb", "firebird", "kinterbasdb"};

// Nothing is exempt: an entry would name file, call and reason.
const std::vector<vxtest::TAllowed> kAllowed;

std::string BaseName(const std::string& name) { return name.substr(name.rfind(':') + 1); }

bool IsEngineCall(const vxtest::TCall& call)
{
    const std::string name = BaseName(call.Name);
    return !call.Construction && call.Receiver.empty() && (name.starts_with("isc_") || name.starts_with("fb_")) &&
           !kHelpers.count(name);
}

// Where each call of `wrapper` holds its arguments: [open, close) in the text.
std::vector<std::pair<std::size_t, std::size_t>> ArgumentsOf(const vxtest::TVxSource& source,
                                                             const std::string& wrapper)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    const std::vector<vxtest::TToken>& tokens = source.Tokens();
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].Kind != vxtest::TToken::Word || tokens[i].Text != wrapper || tokens[i + 1].Text != "(") continue;
        int depth = 0;
        for (std::size_t j = i + 1; j < tokens.size(); ++j) {
            if (tokens[j].Kind != vxtest::TToken::Punct) continue;
            if (tokens[j].Text == "(") ++depth;
            if (tokens[j].Text == ")" && --depth == 0) {
                spans.emplace_back(tokens[i + 1].At, tokens[j].At);
                break;
            }
        }
    }
    return spans;
}

bool Within(const std::vector<std::pair<std::size_t, std::size_t>>& spans, std::size_t at)
{
    for (const auto& [open, close] : spans)
        if (open < at && at < close) return true;
    return false;
}

struct TScan {
    int EngineCalls = 0;
    int ThroughTheMark = 0;
    vxtest::TRoadsVerdict Verdict;
};

TScan ScanProduct(const std::filesystem::path& root)
{
    TScan scan;
    std::vector<vxtest::TRoad> past;
    for (const std::string& file : vxtest::ProductSources(root)) {
        const vxtest::TVxSource source = vxtest::ReadSource(root, file);
        if (source.Python()) {
            for (const auto& [module, at] : source.Imports())
                for (const char* driver : kPythonDrivers)
                    if (module == driver || module.starts_with(std::string(driver) + "."))
                        past.push_back({file, source.LineOf(at), module,
                                        "a database driver of its own, past VxFBEngineCall"});
            continue;
        }
        if (source.Sql()) continue;
        const auto marked = ArgumentsOf(source, "VxFBEngineCall");
        const auto held = ArgumentsOf(source, "VxFBAttachCall");
        for (const vxtest::TCall& call : source.Calls()) {
            if (!IsEngineCall(call)) continue;
            ++scan.EngineCalls;
            if (kAttaching.count(BaseName(call.Name))) {
                if (Within(held, call.At)) {
                    ++scan.ThroughTheMark;
                    continue;
                }
                past.push_back({file, call.Line, call.Text, "attaches past VxFBAttachCall"});
            } else if (Within(marked, call.At) || Within(held, call.At)) {
                ++scan.ThroughTheMark;
            } else {
                past.push_back({file, call.Line, call.Text, "calls the engine past VxFBEngineCall"});
            }
        }
    }
    scan.Verdict = vxtest::JudgeRoads(past, kAllowed);
    return scan;
}

}  // namespace

TEST(EngineCallRoads, EveryCallIntoTheEngineMarksWhatItOpened)
{
    const TScan scan = ScanProduct(VX_SOURCE_DIR);
    std::cout << "Engine calls: " << scan.EngineCalls << " calls into the engine, " << scan.ThroughTheMark
              << " of them through VxFBEngineCall or VxFBAttachCall" << std::endl;
    EXPECT_GT(scan.ThroughTheMark, 30) << "the calls into the engine were not found: the check checks nothing";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Bypasses), "")
        << "Call the engine as VxFBEngineCall(isc_...(...)), or VxFBAttachCall([&] { return isc_...(...); }) for a "
           "call that attaches (platform/fb/VxFBEngineCall.h): the engine opens its files and connections without "
           "the close-on-exec mark, and a program started later by any road would inherit them.";
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}

TEST(EngineCallRoads, EveryBypassADeveloperWouldWriteIsNamed)
{
    const VxTempFolder scratch;
    vxtest::CopyProductSources(VX_SOURCE_DIR, scratch.Path());
    const vxtest::TBypassLine bypasses[] = {
        {"platform/fb/Bypass.cpp", "void A(ISC_STATUS* s, isc_stmt_handle* h, XSQLDA* o) { isc_dsql_fetch(s, h, 3, o); }"},
        // An attachment marked, but not held from a forked copy.
        {"platform/fb/Bypass.cpp",
         "void B(ISC_STATUS* s, isc_db_handle* d) { VxFBEngineCall(isc_attach_database(s, 0, \"x\", d, 0, nullptr)); }"},
        // Beside a mark, not inside it.
        {"platform/fb/Bypass.cpp", "void C(ISC_STATUS* s, isc_tr_handle* t) { VxFBEngineCall(0); isc_commit_transaction(s, t); }"},
        {"session/list/Bypass.cpp", "ISC_STATUS D(ISC_STATUS* s, isc_db_handle* d) { return ::isc_detach_database(s, d); }"},
        {"platform/fb/Bypass.cpp", "void E(ISC_STATUS* s) { isc_service_attach(s, 0, \"service_mgr\", nullptr, 0, nullptr); }"},
        {"runtime/lib/bypass.py", "import fdb"},
        {"runtime/lib/bypass.py", "from firebird.driver import connect"},
    };
    const std::set<std::string> expected = vxtest::AddBypassLines(scratch.Path(), bypasses);
    const TScan scan = ScanProduct(scratch.Path());
    EXPECT_EQ(vxtest::NamedPlaces(scan.Verdict), expected) << vxtest::Joined(scan.Verdict.Bypasses);
    EXPECT_EQ(vxtest::Joined(scan.Verdict.Stale), "");
}
