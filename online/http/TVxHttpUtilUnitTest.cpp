// TVxHttpUtilUnitTest (see TVxHttpUtilUnitTest.h): the first form that
// parses wrongly fails the test with its report.
#include "online/http/TVxHttpUtilUnitTest.h"

#include "online/http/VxHttpUtil.h"

TVxHttpUtilUnitTest::TVxHttpUtilUnitTest() : TTestCase("TVxHttpUtilUnitTest")
{
    Publish("ParseURITests", [] {
        const std::vector<std::string> failures = ParseURITests();
        Check(failures.empty(), failures.empty() ? std::string() : failures.front());
    });
}
