// Shared set-up of the session tests and of every subsystem's tests on a
// list: a temporary folder per test with the user's folders (XDG, temporary
// folder, registry hives) pointed into it, file helpers, and the program
// folder's templates.
#pragma once

#include "testsupport/VxTestCommands.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace sessiontest {

class TempHome {
public:
    TempHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vxshell-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
        for (const char* sub : {"tmp", "config", "data", "machine"})
            std::filesystem::create_directories(path_ + "/" + sub);
        Set("TMPDIR", path_ + "/tmp");
        Set("XDG_CONFIG_HOME", path_ + "/config");
        Set("XDG_DATA_HOME", path_ + "/data");
        Set("VX_MACHINE_DIR", path_ + "/machine");
    }
    ~TempHome()
    {
        for (const char* name : {"TMPDIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "VX_MACHINE_DIR"})
            ::unsetenv(name);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::filesystem::path file = std::filesystem::path(path_) / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    static void Set(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }
    std::string path_;
};

inline std::string ReadFile(const std::string& path) { return VxReadText(path); }

inline bool Exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

// The files of a folder (names only), sorted.
inline std::string Listing(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string text;
    for (const auto& n : names)
        text += n + "\n";
    return text;
}

// The output of a shell command line built by the test itself.
inline std::string Capture(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

inline std::string ProgramFile(const std::string& name) { return std::string(VX_PROGRAM_DIR) + "/" + name; }

}  // namespace sessiontest

// ---- the application object of the widget tests ----------------------------

#include <QApplication>

namespace sessiontest {

// The one application object of a test process (made on first use).
inline QApplication& App()
{
    static int argc = 1;
    static char name[] = "vx_shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace sessiontest

// ---- a list database through the data-access layer ----------------------

#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

namespace sessiontest {

// Runs statements on a database file in one transaction, committed.
inline void ExecSql(const std::string& database, const std::vector<std::string>& statements)
{
    TVxFBDatabase db;
    db.DatabaseName = database;
    db.Connect();
    TVxFBTransaction tr(db);
    TVxFBQuery q(db, tr);
    for (const auto& sql : statements) {
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }
    tr.Commit();
    db.Disconnect();
}

// The first column of every row of a select, as texts.
inline std::vector<std::string> Column(const std::string& database, const std::string& select)
{
    TVxFBDatabase db;
    db.DatabaseName = database;
    db.Connect();
    TVxFBTransaction tr(db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery q(db, tr);
    q.SetSQL(select);
    q.ExecQuery();
    std::vector<std::string> values;
    for (; !q.Eof(); q.Next())
        values.push_back(q.Fields(0).AsString());
    q.Close();
    tr.Commit();
    db.Disconnect();
    return values;
}

// Inserts subscribers with the given last names.
inline void AddSubscribers(const std::string& database, const std::vector<std::string>& lastNames)
{
    std::vector<std::string> statements;
    for (const auto& name : lastNames)
        statements.push_back("insert into TBL_ADDRESS (NAME_LAST) values ('" + name + "')");
    ExecSql(database, statements);
}

inline std::vector<std::string> SubscriberNames(const std::string& database)
{
    return Column(database, "select NAME_LAST from TBL_ADDRESS order by ADDRESS_ID");
}

}  // namespace sessiontest

// ---- message boxes answered by the test ------------------------------------

#include "platform/ui/MessageBox.h"

#include <mutex>

namespace sessiontest {

// Every box shown while it lives is recorded and answered by `answer`
// (unset: the box's default button).
class AnsweredBoxes {
public:
    AnsweredBoxes()
    {
        previous_ = vxui::SetMessageBoxAnswer([this](const vxui::MessageBoxRequest& request) {
            std::function<int(const vxui::MessageBoxRequest&)> reply;
            {
                std::lock_guard guard(lock_);
                shown_.push_back(request);
                reply = answer;
            }
            return reply ? reply(request) : vxui::DefaultResultOf(request.buttons);
        });
    }
    ~AnsweredBoxes() { vxui::SetMessageBoxAnswer(previous_); }
    AnsweredBoxes(const AnsweredBoxes&) = delete;
    AnsweredBoxes& operator=(const AnsweredBoxes&) = delete;

    std::vector<vxui::MessageBoxRequest> Shown() const
    {
        std::lock_guard guard(lock_);
        return shown_;
    }
    std::function<int(const vxui::MessageBoxRequest&)> answer;

private:
    mutable std::mutex lock_;
    std::vector<vxui::MessageBoxRequest> shown_;
    vxui::MessageBoxAnswer previous_;
};

}  // namespace sessiontest

// ---- a progress that keeps every line of a run ------------------------------

#include "session/seams/VxStatusProgress.h"

namespace sessiontest {

// Unlike the dialog, keeps the lines across task changes.
class RecordingProgress : public TVxPlainProgress {
public:
    void AddProgress(const std::string& text) override
    {
        all.push_back(text);
        TVxPlainProgress::AddProgress(text);
    }
    void AddInformation(const std::string& text) override
    {
        all.push_back(text);
        TVxPlainProgress::AddInformation(text);
    }
    bool Saw(const std::string& line) const { return std::find(all.begin(), all.end(), line) != all.end(); }
    std::vector<std::string> all;
};

}  // namespace sessiontest
