// TVxDataValidationUnitTest: the readiness self-test of the validation
// rules (lists, ranges, custom checks, length limits), one test.
#pragma once

#include "session/testbed/VxTestFramework.h"

class TVxDataValidationUnitTest : public TTestCase {
public:
    TVxDataValidationUnitTest();

private:
    void ValidationTests();
};
