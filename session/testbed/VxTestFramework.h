// The program's own small unit-test framework, on which the readiness test
// bed runs its self-tests: test cases whose published methods are the
// tests, suites that hold cases in order, one registry of suites, and
// listeners that watch a run. A failed check fails its test with the
// check's message; any other exception is the test's error.
//
//   class TMyCase : public TTestCase {
//   public:
//       TMyCase() : TTestCase("TMyCase") { Publish("Works", [this] { Check(2 + 2 == 4, "Sums fail"); }); }
//   };
//   auto suite = std::make_unique<TTestSuite>("Tools");
//   suite->Add(std::make_unique<TMyCase>());
//   RegisterTest("Tools", std::move(suite));
//   RunRegisteredTests({&listener});
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A failed check: the test failed (not raised an error).
class ETestFailure : public std::exception {
public:
    explicit ETestFailure(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// What a listener learns of a test: a suite, a case, or a leaf (a test
// method without child tests).
struct TTestInfo {
    std::string Name;
    bool Leaf = false;
};

class ITestListener {
public:
    virtual ~ITestListener() = default;
    virtual void TestingStarts() = 0;
    virtual void StartTest(const TTestInfo& test) = 0;
    virtual void AddSuccess(const TTestInfo& test) = 0;
    // The test raised: the exception's class name and message.
    virtual void AddError(const TTestInfo& test, const std::string& className, const std::string& message) = 0;
    // A check of the test failed.
    virtual void AddFailure(const TTestInfo& test, const std::string& message) = 0;
    virtual void EndTest(const TTestInfo& test) = 0;
    virtual void TestingEnds() = 0;
    virtual bool ShouldRunTest(const TTestInfo& test) = 0;
    virtual void Status(const TTestInfo& test, const std::string& message) = 0;
    virtual void Warning(const TTestInfo& test, const std::string& message) = 0;
};

class TTestCase {
public:
    explicit TTestCase(std::string name) : name_(std::move(name)) {}
    virtual ~TTestCase() = default;
    TTestCase(const TTestCase&) = delete;
    TTestCase& operator=(const TTestCase&) = delete;

    const std::string& Name() const { return name_; }
    int CountTestCases() const { return static_cast<int>(tests_.size()); }
    // Each published test in its order, reported to the listeners.
    void Run(const std::vector<ITestListener*>& listeners);

    // Fails the running test with `message` unless `condition` holds.
    static void Check(bool condition, const std::string& message);

protected:
    void Publish(std::string name, std::function<void()> body);
    // A status line of the running test for the listeners.
    void Status(const std::string& message);

private:
    struct TTest {
        std::string name;
        std::function<void()> body;
    };
    std::string name_;
    std::vector<TTest> tests_;
    std::vector<ITestListener*> listeners_;
    const TTest* running_ = nullptr;
};

class TTestSuite {
public:
    explicit TTestSuite(std::string name) : name_(std::move(name)) {}
    const std::string& Name() const { return name_; }
    void Add(std::unique_ptr<TTestCase> test) { cases_.push_back(std::move(test)); }
    // The test methods of all its cases.
    int CountTestCases() const;
    void Run(const std::vector<ITestListener*>& listeners);

private:
    std::string name_;
    std::vector<std::unique_ptr<TTestCase>> cases_;
};

// The registry: suites under their names, run in the order registered. A
// suite registered again under the same name replaces the former one.
void RegisterTest(const std::string& name, std::unique_ptr<TTestSuite> suite);
void UnregisterTest(const std::string& name);
void ClearRegisteredTests();
int CountRegisteredTests();
void RunRegisteredTests(const std::vector<ITestListener*>& listeners);

// The class name of an exception as a log shows it ("EVxException").
std::string ExceptionClassName(const std::exception& e);
