// TfmTestBedUnitTest: the readiness test bed's own tests, run in order on
// the test list of the program folder: restore it into the program's
// temporary folder, open that copy, back it up, service it, close an issue
// of it, send it to the maker's service and close it.
#pragma once

#include "session/testbed/VxTestFramework.h"

#include <string>

class TPfmTestBed;

class TfmTestBedUnitTest : public TTestCase {
public:
    explicit TfmTestBedUnitTest(TPfmTestBed& bed);

    // The restored copy the tests work on.
    static std::string RestoredListFile();

private:
    void RestoreListTest();
    void OpenListTest();
    void AutoBackupTest();
    void ServiceListTest();
    void CloseIssueTest();
    void SendListTest();
    void CloseListTest();

    TPfmTestBed& bed_;
};
