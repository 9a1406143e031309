// A list the program closed, shared by the cases of one suite.
#include "reports/engine/tests/ClosedListFixture.h"

#include "foundation/system/VxUserData.h"
#include "reports/engine/tests/ListQuery.h"
#include "testsupport/VxTestCommands.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace reporttest {

namespace {

namespace fs = std::filesystem;

// Quotes a path for the shell, which keeps blanks together; the text itself must not contain a
// single quote.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

ClosedListFixture::ClosedListFixture(const std::string& name) : list_(folder_.File(name + ".zcl"))
{
    // The tools run as child processes and inherit these variables, so their temporary,
    // configuration and data files land in the fixture's folder. The empty entry marks the
    // variable that gets the value "offscreen" and needs no folder.
    for (const auto& [variable, sub] : {std::pair {"TMPDIR", "tmp"}, {"XDG_CONFIG_HOME", "config"},
                                        {"XDG_DATA_HOME", "data"}, {"VX_MACHINE_DIR", "machine"},
                                        {"QT_QPA_PLATFORM", ""}}) {
        const char* old = std::getenv(variable);
        // The old value is copied before setenv, which may invalidate the pointer from getenv. An
        // unset variable is stored as nullopt, so the destructor can remove it again and not leave
        // it set to an empty text.
        saved_.emplace_back(variable, old ? std::optional<std::string>(old) : std::nullopt);
        if (*sub)
            fs::create_directories(folder_.File(sub));
        ::setenv(variable, *sub ? folder_.File(sub).c_str() : "offscreen", 1);
    }
    TPVxUserData().SetRunMode(TPVxUserData::rmBurnTest);
}

ClosedListFixture::~ClosedListFixture()
{
    for (const auto& [variable, value] : saved_) {
        if (value)
            ::setenv(variable.c_str(), value->c_str(), 1);
        else
            ::unsetenv(variable.c_str());
    }
}

bool ClosedListFixture::MakeSampleList(int subscribers)
{
    return RunTool("make-sample-list " + Quoted(list_) + " " + std::to_string(subscribers));
}

bool ClosedListFixture::MakeCloseFixture() { return RunTool("make-close-fixture " + Quoted(list_)); }

void ClosedListFixture::Execute(const std::string& sql) const { ExecuteOnList(list_, {sql.c_str()}); }

void ClosedListFixture::SetConfig(const std::string& key, const std::string& value) const
{
    TVxFBDatabase db;
    db.DatabaseName = list_;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    // Matching on KEY_NAME overwrites an existing key, so a test may set the same key more than
    // once.
    q.SetSQL("update or insert into TBL_CONFIG (KEY_NAME, KEY_VALUE) values (:KEY_NAME, :KEY_VALUE) "
             "matching (KEY_NAME)");
    q.ParamByName("KEY_NAME").SetAsString(key);
    q.ParamByName("KEY_VALUE").SetAsString(value);
    q.ExecQuery();
    q.Close();
    // Committed before disconnecting, so that tools started later, which open the list on their
    // own connection, read the new value.
    tr.Commit();
    db.Disconnect();
}

bool ClosedListFixture::Close()
{
    const bool closed = RunTool("Roriravidev close-issue " + Quoted(list_));
    std::error_code ec;
    // The error code overload keeps a missing log from throwing; a failed copy doesn't affect the
    // result.
    fs::copy_file(fs::path(list_).replace_extension(".log"), folder_.File("close.log"),
                  fs::copy_options::overwrite_existing, ec);
    // A zero exit status is not enough: the .ci-ok file beside the list must exist too.
    return closed && fs::exists(fs::path(list_).replace_extension(".ci-ok"));
}

bool ClosedListFixture::RunTool(const std::string& arguments, const std::string& output) const
{
    const std::string log = Quoted(folder_.File("log"));
    // Without an output name, both streams are appended to the shared log. With one, standard
    // output replaces that file and only the errors go to the log, so the file holds nothing but
    // the tool's answer.
    const std::string redirection = output.empty() ? " >>" + log + " 2>&1" : " >" + Quoted(folder_.File(output)) + " 2>>" + log;
    return VxRunCommand(std::string(VX_PROGRAM_DIR) + "/" + arguments + redirection) == 0;
}

void ClosedListFixture::RunAll()
{
    // The stored print jobs must find their style sheets from any folder.
    fs::create_directories(folder_.File("elsewhere"));
    // Success is kept in a member, not returned, and the output is parsed even after a failure, so
    // outcomes printed before it remain available.
    runAllSucceeded_ = VxRunCommand("cd " + Quoted(folder_.File("elsewhere")) + " && " + VX_PROGRAM_DIR +
                                    "/report-tool run-all --list " + Quoted(list_) + " --out " +
                                    Quoted(folder_.File("out")) + " >" + Quoted(folder_.File("run-all")) + " 2>>" +
                                    Quoted(folder_.File("log"))) == 0;
    std::istringstream in(VxReadText(folder_.File("run-all")));
    // A line is a two-character report ID, one separator and the outcome: an ID of "1A" followed
    // by "printed" and its details is stored under "1A" from "printed" on. A line of three
    // characters or fewer stores an empty outcome.
    for (std::string line; std::getline(in, line);)
        outcomes_[line.substr(0, 2)] = line.size() > 3 ? line.substr(3) : std::string();
}

std::vector<std::string> PdfPages(const std::string& text)
{
    std::vector<std::string> pages;
    std::istringstream in(text);
    // Pages end with a form feed. Pieces holding only blanks and line breaks are dropped, so page
    // numbers count printed pages only.
    for (std::string page; std::getline(in, page, '\f');)
        if (page.find_first_not_of(" \n") != std::string::npos)
            pages.push_back(page);
    return pages;
}

std::string ClosedListFixture::Log() const { return VxReadText(folder_.File("log")); }

std::string ClosedListFixture::Query(const std::string& sql) const { return FirstColumnRows(list_, sql); }

std::string ClosedListFixture::Outcome(const std::string& id) const
{
    const auto found = outcomes_.find(id);
    // An ID that was never reported gives the same empty text as one reported without an outcome.
    return found == outcomes_.end() ? std::string() : found->second;
}

std::string ClosedListFixture::PdfFileText(const std::string& pdf) const
{
    // Each call overwrites the same text file, so the content is read back at once. The -layout
    // option keeps a label and its value on one line, which the tests' patterns rely on; a failed
    // conversion gives an empty text.
    const std::string text = folder_.File("pdf.txt");
    return VxRunCommand("pdftotext -layout " + Quoted(pdf) + " " + Quoted(text)) == 0 ? VxReadText(text) : "";
}

}  // namespace reporttest
