// A real list for the list configuration tests: a new list from the build's
// template, opened by the list data module with the program's configuration
// tree over it, and the Configure List dialog's own configuration session
// bound to the same list.
#pragma once

#include "foundation/config/TvxConfig.h"
#include "foundation/config/utListConfig.h"
#include "listconfig/setup/TPdgListSetup.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "session/tests/NewTestList.h"
#include "testsupport/QProcessWatch.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QLineEdit>
#include <QRadioButton>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace listconfigtest {

class ListFixture : public ::testing::Test {
protected:
    // The program database's lookups; a fixture that starts the program in
    // another process leaves the embedded file to it.
    virtual bool UsesProgramDatabase() const { return true; }

    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;

    void SetUp() override
    {
        program.SetProgramFolder(VX_PROGRAM_DIR);
        if (UsesProgramDatabase()) program.DataModuleCreate();
        user.SetDataDir(home / "lists");
        std::filesystem::create_directories(home / "lists");
        const std::string path = home / "lists/Weekly.zcl";
        ASSERT_EQ(sessiontest::NewTestList(list, path), path);
        list.OpenList(path);
        ASSERT_TRUE(list.IsListOpen());
    }

    void TearDown() override
    {
        if (list.IsListOpen()) list.CloseList();
    }

    // The dialog's own session over the open list, as the program makes it.
    std::unique_ptr<TListConfigSession> MakeSession()
    {
        return std::make_unique<TListConfigSession>(sessiontest::PythonEngine(), sessiontest::PythonExchange(),
                                                    std::string(VX_PROGRAM_DIR) + "/vxConfig.xml",
                                                    list.dbcList.DatabaseName);
    }

    // One committed statement on the list.
    void Exec(const std::string& sql)
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadWrite);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(sql);
        q.ExecQuery();
        t.Commit();
    }

    // The committed rows of a two-column select, as "a:b " each.
    std::string Committed(const std::string& select)
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(select);
        std::string text;
        for (q.ExecQuery(); !q.Eof(); q.Next()) text += q.Fields(0).AsString() + ":" + q.Fields(1).AsString() + " ";
        return text;
    }

    // A key through the program's own configuration (the main tree).
    void SetKey(const std::string& key, const TVxVariant& value) { config.Service().SetConfigValue(key, value); }
    TVxVariant Key(const std::string& key) { return config.Service().GetConfigValue(key); }

    // The committed rows of a select, one line each, columns joined by "|".
    std::string Rows(const std::string& sql)
    {
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(sql);
        std::string rows;
        for (q.ExecQuery(); !q.Eof(); q.Next()) {
            for (int c = 0; c < q.FieldCount(); ++c) {
                auto field = q.Fields(c);
                rows += (c > 0 ? "|" : "") + (field.IsNull() ? std::string("null") : field.AsString());
            }
            rows += "\n";
        }
        q.Close();
        t.Commit();
        return rows;
    }
};

// ui-script running the program on the fixture's list (closed meanwhile).
class UiScriptDemo : public ListFixture {
protected:
    bool UsesProgramDatabase() const override { return false; }

    // Runs a script of data/, its "@SHOTS@" filled in; its output.
    std::string RunScript(const std::string& name, const std::string& shots)
    {
        const std::string path = list.GetListPath();
        list.CloseList();
        std::filesystem::create_directories(shots);
        std::string script = sessiontest::ReadFile(std::string(VX_SOURCE_DIR) + "/listconfig/tests/data/" + name);
        for (auto at = script.find("@SHOTS@"); at != std::string::npos; at = script.find("@SHOTS@", at))
            script.replace(at, 7, shots);
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");  // ui-script sets up its own offscreen screen
        run.setProcessEnvironment(environment);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/ui-script"),
                  {QString::fromStdString(path), QString::fromStdString(home.Write("demo.uiscript", script))});
        vxtest::VxProgressWatch watch(std::chrono::seconds(120));
        watch.Watch(home.path()).Log(home.path());
        EXPECT_EQ(vxtest::WaitForProcess(run, watch), "");
        const std::string output = run.readAll().toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output;
        list.OpenList(path);
        return output;
    }

    struct TSignalledRun {
        bool ended = false;  // false: still running a minute after the signal
        int status = -1;     // the exit status; -1 when it crashed
        std::string output;
    };
    // Runs a script text on the list `path` and sends `signal` once the
    // script has printed `marker` (a step it reached); the list stays closed.
    TSignalledRun RunScriptAndSignal(const std::string& path, const std::string& script, const std::string& marker,
                                     int signal)
    {
        if (list.IsListOpen()) list.CloseList();
        QProcess run;
        run.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove("QT_QPA_PLATFORM");
        run.setProcessEnvironment(environment);
        run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/ui-script"),
                  {QString::fromStdString(path), QString::fromStdString(home.Write("signal.uiscript", script))});
        TSignalledRun result;
        // The script's steps, printed as it reaches them, are its progress.
        vxtest::VxProgressWatch watch(std::chrono::seconds(120));
        watch.Watch(home.path()).Count([&] { return result.output.size(); });
        const bool reached = watch.WaitUntil([&] {
            run.waitForReadyRead(20);
            result.output += run.readAll().toStdString();
            return result.output.find(marker) != std::string::npos || run.state() == QProcess::NotRunning;
        });
        if (run.state() == QProcess::NotRunning) return result;
        if (!reached) {
            run.kill();
            run.waitForFinished();
            return result;
        }
        ::kill(static_cast<pid_t>(run.processId()), signal);
        vxtest::VxProgressWatch ending(std::chrono::seconds(60));
        ending.Watch(home.path());
        result.ended = vxtest::WaitForProcess(run, ending).empty();
        result.output += run.readAll().toStdString();
        if (!result.ended) return result;
        result.status = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
        return result;
    }

    // VX_DEMO_SHOTS keeps the pictures; else a folder of the test's home.
    std::string Shots()
    {
        const char* keep = std::getenv("VX_DEMO_SHOTS");
        return keep && *keep ? std::string(keep) : home / "shots";
    }
};

// The Configure List dialog shown over the fixture's list.
class ListSetupDialogFixture : public ListFixture {
public:
    std::unique_ptr<TPdgListSetup> dialog;

    void Open()
    {
        dialog = std::make_unique<TPdgListSetup>();
        dialog->MakeSession = [this] { return MakeSession(); };
        dialog->FormShow();
    }
    template <class T = QWidget>
    T* W(const std::string& name)
    {
        auto* control = dialog->Control(name);
        EXPECT_NE(control, nullptr) << name;
        return static_cast<T*>(control);
    }
    QCheckBox* Box(const std::string& name) { return W<QCheckBox>(name); }
    QRadioButton* Radio(const std::string& name) { return W<QRadioButton>(name); }
    QLineEdit* Edit(const std::string& name) { return W<QLineEdit>(name); }
};

}  // namespace listconfigtest
