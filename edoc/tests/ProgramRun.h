// A program of the program folder run to its end from a test, its output
// (stdout and stderr merged) and exit status; `rateFiles` (when given) is
// where its postage statements read their rate files.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>

namespace edoctest {

struct TRun {
    int Exit = -1;
    std::string Output;
};

inline TRun RunProgram(const std::string& program, const QStringList& arguments, const std::string& rateFiles = "")
{
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("VX_RATE_FILE_FOLDER");
    if (!rateFiles.empty()) environment.insert("VX_RATE_FILE_FOLDER", QString::fromStdString(rateFiles));
    run.setProcessEnvironment(environment);
    run.start(QString::fromStdString(std::string(VX_PROGRAM_DIR) + "/" + program), arguments);
    TRun result;
    if (!run.waitForFinished(600000)) {
        run.kill();
        run.waitForFinished();
        ADD_FAILURE() << program << " did not end";
        return result;
    }
    result.Exit = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.Output = run.readAll().toStdString();
    return result;
}

}  // namespace edoctest
