// The restore tool's runner runs restores only: a backup job handed to it
// starts nothing, as a backup made by the tool would replace the list with
// the backup's file (backups go through the services manager).
#include "platform/fb/TVxGbakRunner.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

TEST(GbakRunner, RunsARestoreAndStartsNothingForABackup)
{
    const struct {
        TVxBackupJob::TOperation Operation;
        bool Started;
    } cases[] = {
        {TVxBackupJob::Restore, true},
        {TVxBackupJob::Backup, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Operation);
        const VxTempFolder home;
        const std::string tool = home.Write("gbak", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done\ntouch \"$0.ran\"\n");
        ::chmod(tool.c_str(), 0755);
        TVxBackupJob job;
        job.Operation = c.Operation;
        job.Tool = tool;
        job.Database = "dbhost:/lists/Weekly.zcl";
        job.BackupFile = home.File("Weekly.fbk");
        std::vector<std::string> lines;
        TVxGbakRunner gbak;
        gbak.OnLine = [&](const std::string& line) { lines.push_back(line); };
        const TVxBackupRunResult result = gbak.Run(job);
        EXPECT_EQ(result.Started, c.Started);
        EXPECT_EQ(std::filesystem::exists(tool + ".ran"), c.Started);
        if (c.Started) {
            EXPECT_EQ(lines, (std::vector<std::string> {"-rep", "-v", job.BackupFile, job.Database}));
            EXPECT_EQ(result.Error, "");
        } else {
            EXPECT_EQ(lines, std::vector<std::string> {});
            EXPECT_EQ(result.Error, "gbak runs restores only: a backup goes through the services manager");
        }
    }
}
