// A program environment for the import: the configuration tree, the
// program, user and list data modules, a user's data folder and a QPv2
// folder written by make-qpv2-folder, and the import with a plain status
// dialog whose lines a test can read (and act on while the import runs).
#pragma once

#include "import/driver/TQP2Import.h"
#include "import/files/QP2ListIndex.h"
#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/seams/VxStatusProgress.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxTestCommands.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace importtest {

class ImportFixture : public ::testing::Test {
protected:
    sessiontest::TempHome home;
    sessiontest::TestConfig config;
    TPdmProgram program;
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    sessiontest::AnsweredBoxes boxes;
    TQP2Import import;
    std::string qpFolder, dataDir;
    std::vector<std::string> statusLines, warnings;
    // Called from the status dialog's message processing during the run.
    std::function<void(TVxPlainProgress&)> whileRunning;

    void SetUp() override
    {
        program.SetProgramFolder(VX_PROGRAM_DIR);
        program.DataModuleCreate();
        dataDir = home / "lists";
        std::filesystem::create_directories(dataDir);
        user.SetDataDir(dataDir);
        qpFolder = home / "QPV2";
        MakeQP2Folder({qpFolder, 20, 1});
        // The report definitions the program ships, as a real import has them.
        SetReportsFolder(std::string(VX_PROGRAM_DIR) + "/reports");
        import.DataDir = dataDir;
        import.ShowCancelWarning = [this](const std::string& text) { warnings.push_back(text); };
        import.MakeStatusDialog = [this] {
            auto status = std::make_unique<TVxPlainProgress>();
            status->OnProcessMessages = [this](TVxPlainProgress& p) {
                statusLines = p.Lines();
                if (whileRunning) whileRunning(p);
            };
            return status;
        };
    }

    void TearDown() override
    {
        if (list.IsListOpen()) list.CloseList();
        SetReportsFolder("");
    }

    std::string DataFile(const std::string& code, const std::string& kind) const
    {
        return qpFolder + "/QPDATA/qp" + kind + code + ".dat";
    }

    // Imports the lists of these codes, in the index's order.
    void Run(const std::vector<std::string>& codes)
    {
        import.BeginRun(qpFolder);
        for (const TQP2ListEntry& entry : ReadListIndex(ListIndexFileName(qpFolder))) {
            if (std::find(codes.begin(), codes.end(), entry.Code) == codes.end()) continue;
            if (!import.ImportList(entry.StoredName, entry.Code)) break;
        }
        import.EndRun();
    }

    std::string ReadFile(const std::string& path) const { return VxReadText(path); }

    // Rows of a query on the imported list, each row's columns joined by "|".
    std::vector<std::string> Rows(const std::string& listFile, const std::string& sql)
    {
        if (!list.IsListOpen()) list.OpenList(listFile);
        TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(sql);
        q.ExecQuery();
        std::vector<std::string> rows;
        for (; !q.Eof(); q.Next()) {
            std::string row;
            for (int i = 0; i < q.FieldCount(); ++i)
                row += (i ? "|" : "") + (q.Fields(i).IsNull() ? std::string("null") : q.Fields(i).AsString());
            rows.push_back(row);
        }
        q.Close();
        t.Commit();
        return rows;
    }
};

}  // namespace importtest
