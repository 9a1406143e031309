// TVxDateTimeUnitTest: the readiness self-test of the date helpers (date
// texts, month arithmetic, the working date, ISO and file stamps), one test.
#pragma once

#include "session/testbed/VxTestFramework.h"

class TVxDateTimeUnitTest : public TTestCase {
public:
    TVxDateTimeUnitTest();

private:
    void UtilityFunctionTests();
};
