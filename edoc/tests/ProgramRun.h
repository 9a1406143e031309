// A program of the program folder run to its end from a test, its output
// (stdout and stderr merged) and exit status; `rateFiles` (when given) is
// where its postage statements read their rate files.
#pragma once

#include "testsupport/QProcessWatch.h"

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
    const std::string hang = vxtest::WaitForProcess(run, vxtest::VxProgressWatch(std::chrono::seconds(600)));
    if (!hang.empty()) {
        ADD_FAILURE() << program << " hung: " << hang;
        return result;
    }
    result.Exit = run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
    result.Output = run.readAll().toStdString();
    return result;
}

}  // namespace edoctest
