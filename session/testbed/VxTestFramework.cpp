// The test framework (see VxTestFramework.h).
#include "session/testbed/VxTestFramework.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>
#include <utility>

namespace {

// Runs registered suites of test cases and reports their progress to a list of listeners. The
// registry is a vector that owns the suites and keeps their order; a run goes from it through each
// suite to its cases and their published bodies, with a start and an end notice around each level
// that the listeners let run. What a body throws is sorted into failure or error in the case, so
// one broken test does not stop the next.
struct TRegistered {
    std::string name;
    std::unique_ptr<TTestSuite> suite;
};

std::vector<TRegistered>& Registry()
{
    // Built on first use, so a registration made during static initialisation in another file
    // finds it ready.
    static std::vector<TRegistered> registry;
    return registry;
}

// A suite or case runs only when every listener agrees.
bool ShouldRun(const std::vector<ITestListener*>& listeners, const TTestInfo& test)
{
    bool run = true;
    // The listener is asked before `run` is looked at, so a refusal by one does not keep the later
    // ones from being asked.
    for (ITestListener* listener : listeners) run = listener->ShouldRunTest(test) && run;
    return run;
}

template <typename Call>
void Tell(const std::vector<ITestListener*>& listeners, Call call)
{
    for (ITestListener* listener : listeners) call(*listener);
}

}  // namespace

std::string ExceptionClassName(const std::exception& e)
{
    const char* mangled = typeid(e).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    // When demangling fails the raw name is used. The demangler allocates its result with malloc,
    // hence the free below, which also accepts null.
    std::string name = status == 0 && plain ? plain : mangled;
    std::free(plain);
    return name;
}

void TTestCase::Check(bool condition, const std::string& message)
{
    if (!condition) throw ETestFailure(message);
}

void TTestCase::Publish(std::string name, std::function<void()> body)
{
    tests_.push_back({std::move(name), std::move(body)});
}

void TTestCase::Status(const std::string& message)
{
    // Outside a test body there is no test to attach the message to, so it is dropped.
    if (!running_) return;
    const TTestInfo info {running_->name, true};
    Tell(listeners_, [&](ITestListener& l) { l.Status(info, message); });
}

void TTestCase::Run(const std::vector<ITestListener*>& listeners)
{
    // Kept for Status, which a body calls without passing the listeners.
    listeners_ = listeners;
    const TTestInfo self {name_, false};
    if (!ShouldRun(listeners, self)) return;
    Tell(listeners, [&](ITestListener& l) { l.StartTest(self); });
    for (const TTest& test : tests_) {
        const TTestInfo info {test.name, true};
        if (!ShouldRun(listeners, info)) continue;
        Tell(listeners, [&](ITestListener& l) { l.StartTest(info); });
        // Points into tests_, so a body must not publish further tests while it runs.
        running_ = &test;
        // ETestFailure derives from std::exception, so its handler has to come first or failed
        // checks would be reported as errors.
        try {
            test.body();
            Tell(listeners, [&](ITestListener& l) { l.AddSuccess(info); });
        } catch (const ETestFailure& failure) {
            Tell(listeners, [&](ITestListener& l) { l.AddFailure(info, failure.what()); });
        } catch (const std::exception& e) {
            const std::string className = ExceptionClassName(e);
            Tell(listeners, [&](ITestListener& l) { l.AddError(info, className, e.what()); });
        } catch (...) {
            Tell(listeners, [&](ITestListener& l) { l.AddError(info, "Exception", "an exception of an unknown type"); });
        }
        running_ = nullptr;
        Tell(listeners, [&](ITestListener& l) { l.EndTest(info); });
    }
    Tell(listeners, [&](ITestListener& l) { l.EndTest(self); });
    listeners_.clear();
}

int TTestSuite::CountTestCases() const
{
    int count = 0;
    for (const auto& test : cases_) count += test->CountTestCases();
    return count;
}

void TTestSuite::Run(const std::vector<ITestListener*>& listeners)
{
    const TTestInfo self {name_, false};
    if (!ShouldRun(listeners, self)) return;
    Tell(listeners, [&](ITestListener& l) { l.StartTest(self); });
    for (const auto& test : cases_) test->Run(listeners);
    Tell(listeners, [&](ITestListener& l) { l.EndTest(self); });
}

void RegisterTest(const std::string& name, std::unique_ptr<TTestSuite> suite)
{
    // A replaced suite keeps its old place in the run order.
    for (TRegistered& entry : Registry())
        if (entry.name == name) {
            entry.suite = std::move(suite);
            return;
        }
    Registry().push_back({name, std::move(suite)});
}

void UnregisterTest(const std::string& name)
{
    std::erase_if(Registry(), [&name](const TRegistered& entry) { return entry.name == name; });
}

void ClearRegisteredTests() { Registry().clear(); }

int CountRegisteredTests()
{
    int count = 0;
    for (const TRegistered& entry : Registry()) count += entry.suite->CountTestCases();
    return count;
}

void RunRegisteredTests(const std::vector<ITestListener*>& listeners)
{
    Tell(listeners, [](ITestListener& l) { l.TestingStarts(); });
    for (const TRegistered& entry : Registry()) entry.suite->Run(listeners);
    Tell(listeners, [](ITestListener& l) { l.TestingEnds(); });
}
