// TVxHttpUtilUnitTest: the readiness self-test of the URI parser, one test
// (ParseURITests) over the host, user, port, path and query forms.
#pragma once

#include "session/testbed/VxTestFramework.h"

class TVxHttpUtilUnitTest : public TTestCase {
public:
    TVxHttpUtilUnitTest();
};
