// TMyStatusListener: the readiness test bed's eye on a run. It writes the
// run's log lines, counts passed, failed and skipped tests into the bed's
// labels and steps its progress bar; a cancel of the bed's progress
// dialog refuses every later test.
#pragma once

#include "session/testbed/VxTestFramework.h"

#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class TPVxStatusDialog;

class TMyStatusListener : public ITestListener {
public:
    TPVxStatusDialog* StatusDialog = nullptr;
    QLabel* ErrorLabel = nullptr;  // failed tests
    QLabel* FailLabel = nullptr;   // skipped tests
    QLabel* PassLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    std::vector<std::string>* Strings = nullptr;
    unsigned TestCount = 0;

    // At least one test passed, none failed and none was skipped.
    bool TestOK() const { return passed_ > 0 && failed_ == 0 && skipped_ == 0; }
    int Passed() const { return passed_; }
    int Failed() const { return failed_; }
    int Skipped() const { return skipped_; }

    // The dialog not cancelled, the counters 0, the lines cleared, the bar
    // at 0 of TestCount.
    void Reset();

    void TestingStarts() override;
    void StartTest(const TTestInfo& test) override;
    void AddSuccess(const TTestInfo& test) override;
    void AddError(const TTestInfo& test, const std::string& className, const std::string& message) override;
    void AddFailure(const TTestInfo& test, const std::string& message) override;
    void EndTest(const TTestInfo& test) override;
    void TestingEnds() override;
    bool ShouldRunTest(const TTestInfo& test) override;
    void Status(const TTestInfo& test, const std::string& message) override;
    void Warning(const TTestInfo& test, const std::string& message) override;

private:
    void Add(const std::string& line);
    void SetPassed(int count);
    void SetFailed(int count);
    void SetSkipped(int count);
    void Step();

    int passed_ = 0;
    int failed_ = 0;
    int skipped_ = 0;
};
