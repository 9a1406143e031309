// The worker thread and the value boxes, with a real Qt event loop as the
// main thread's message loop.
#include "foundation/system/VxThreadUtil.h"
#include "platform/ui/EventWait.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Turns the event loop until `done` holds; false when it never did (a hang
// guard, not a timing check).
bool PumpUntil(const std::function<bool()>& done)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    vxui::ProcessEventsWhile([&] { return !done() && std::chrono::steady_clock::now() <= giveUp; });
    return done();
}

class ThreadRunnerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "vx_foundation_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    // What happened, where: each entry notes whether it ran on the main thread.
    void Note(const std::string& what)
    {
        std::lock_guard lock(mutex_);
        events_.push_back(what + (std::this_thread::get_id() == main_ ? "@main" : "@worker"));
    }
    std::vector<std::string> Events()
    {
        std::lock_guard lock(mutex_);
        return events_;
    }

    const std::thread::id main_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::vector<std::string> events_;
};

// A form shaped like a dialog: exec() turns a local event loop until done().
class LoopForm {
public:
    int exec()
    {
        loop_.exec();
        return result_;
    }
    void done(int result)
    {
        result_ = result;
        loop_.quit();
    }

private:
    QEventLoop loop_;
    int result_ = 0;
};

}  // namespace

TEST_F(ThreadRunnerTest, AFailingMethodReportsOnTheMainThreadBeforeCompletionAndTheNextStartsClean)
{
    TVxThreadRunner runner;
    bool completed = false;
    runner.OnException = [&](TVxThreadRunner& sender) {
        Note("exception:" + sender.ExceptionMessage());
    };
    runner.OnCompletion = [&](TVxThreadRunner& sender) {
        Note(std::string("completion:") + (sender.Error() ? "error" : "ok"));
        completed = true;
    };
    runner.SetMethod([&] {
        Note("method");
        throw std::runtime_error("The list is locked.");
    });
    ASSERT_TRUE(PumpUntil([&] { return completed; }));
    EXPECT_EQ(Events(), (std::vector<std::string>{"method@worker", "exception:The list is locked.@main",
                                                   "completion:error@main"}));
    EXPECT_TRUE(runner.Error());
    EXPECT_EQ(runner.ExceptionMessage(), "The list is locked.");
    EXPECT_FALSE(runner.ErrorWasDisplayed());

    // The handler was cleared when it fired: the next method ends silently.
    bool errorSeenByNext = true, secondRan = false;
    ASSERT_TRUE(PumpUntil([&] { return !runner.Running(); }));
    runner.SetMethod([&] {
        errorSeenByNext = runner.Error();
        secondRan = true;
    });
    ASSERT_TRUE(PumpUntil([&] { return secondRan && !runner.Running(); }));
    EXPECT_FALSE(errorSeenByNext);
    EXPECT_FALSE(runner.Error());
    EXPECT_EQ(Events().size(), 3u);
}

TEST_F(ThreadRunnerTest, ASecondMethodIsRefusedUntilTheFirstHasCompleted)
{
    TVxThreadRunner runner;
    std::atomic<bool> release {false};
    bool completed = false;
    runner.OnCompletion = [&](TVxThreadRunner&) { completed = true; };
    runner.SetMethod([&] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    EXPECT_TRUE(runner.Running());
    try {
        runner.SetMethod([] {});
        ADD_FAILURE() << "a second method was accepted";
    } catch (const EVxThreadException& e) {
        EXPECT_STREQ(e.what(), "Already running a thread method.");
    }
    release = true;
    ASSERT_TRUE(PumpUntil([&] { return completed; }));
    EXPECT_FALSE(runner.Running());
    EXPECT_NO_THROW(runner.SetMethod([] {}));
}

TEST_F(ThreadRunnerTest, IdleTurnsReachTheMainThreadOnlyWhenThreaded)
{
    TVxThreadRunner runner;
    int idles = 0;
    bool offMain = false;
    runner.OnIdle = [&](TVxThreadRunner&) {
        offMain = offMain || std::this_thread::get_id() != main_;
        ++idles;
    };
    ASSERT_TRUE(PumpUntil([&] { return idles >= 3; }));
    EXPECT_FALSE(offMain);

    runner.SetThreaded(false);
    PumpUntil([] { return true; });
    const int before = idles;
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(idles, before);
}

TEST_F(ThreadRunnerTest, UnthreadedMethodsRunAtOnceOnTheCallerWithoutEvents)
{
    TVxThreadRunner runner;
    runner.SetThreaded(false);
    bool fired = false;
    runner.OnCompletion = [&](TVxThreadRunner&) { fired = true; };
    runner.OnException = [&](TVxThreadRunner&) { fired = true; };
    bool ran = false;
    runner.SetMethod([&] { ran = std::this_thread::get_id() == main_; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(runner.Running());
    EXPECT_THROW(runner.SetMethod([] { throw std::runtime_error("x"); }), std::runtime_error);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_FALSE(fired);
    EXPECT_TRUE(static_cast<bool>(runner.OnCompletion));
}

TEST_F(ThreadRunnerTest, AnEndedRunnerRefusesMethodsAndReportsItsEndOnTheMainThread)
{
    TVxThreadRunner runner(true);
    EXPECT_TRUE(runner.Ready());
    runner.OnTerminate = [&](TVxThreadRunner&) { Note("terminate"); };
    runner.Start();
    runner.Terminate();
    runner.WaitFor();
    EXPECT_EQ(Events(), std::vector<std::string>{"terminate@main"});
    EXPECT_TRUE(runner.Terminated());
    EXPECT_FALSE(runner.Ready());
    EXPECT_FALSE(runner.Running());
    try {
        runner.SetMethod([] {});
        ADD_FAILURE() << "an ended runner took a method";
    } catch (const EVxThreadException& e) {
        EXPECT_STREQ(e.what(), "A terminated thread cannot be used to run a method.");
    }
}

TEST_F(ThreadRunnerTest, ARunnerDestroyedWhileBusyLetsItsMethodFinish)
{
    std::atomic<bool> started {false}, finished {false};
    {
        TVxThreadRunner runner;
        runner.SetMethod([&] {
            started = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            finished = true;
        });
        ASSERT_TRUE(PumpUntil([&] { return started.load(); }));
    }
    EXPECT_TRUE(finished);
}

TEST_F(ThreadRunnerTest, RunWithModalFormClosesTheFormWhenTheMethodCompletes)
{
    TVxThreadRunner runner;
    LoopForm form;
    bool ran = false;
    EXPECT_EQ(RunWithModalForm(form, runner, [&] { ran = true; }), TVxThreadRunner::ModalResultOk);
    EXPECT_TRUE(ran);

    // A handler already set is used instead; here it closes the form itself.
    LoopForm other;
    runner.OnCompletion = [&](TVxThreadRunner&) { other.done(7); };
    EXPECT_EQ(RunWithModalForm(other, runner, [] {}), 7);
}

TEST(ThreadValueBoxes, StartEmptyCopyUnderTheirLockAndAnswerOnlyTheirInterface)
{
    TVxThreadBoolean flag;
    TVxThreadInteger number;
    TVxThreadString text;
    TVxThreadDateTime when;
    TVxThreadMethod method;
    EXPECT_FALSE(flag.GetValue());
    EXPECT_EQ(number.GetValue(), 0);
    EXPECT_EQ(text.GetValue(), "");
    EXPECT_EQ(when.GetValue(), 0.0);
    EXPECT_FALSE(static_cast<bool>(method.GetValue()));

    IVxThreadBoolean* asBoolean = nullptr;
    IVxThreadString* asString = nullptr;
    EXPECT_EQ(flag.QueryInterface(asBoolean), vx::kQueryOk);
    EXPECT_EQ(asBoolean, &flag);
    EXPECT_EQ(flag.QueryInterface(asString), vx::kNoInterface);
    EXPECT_EQ(asString, nullptr);
    EXPECT_EQ(flag._AddRef(), -1);
    EXPECT_EQ(flag._Release(), -1);

    // A reader never sees a text half written by another thread.
    const std::string a(4096, 'a'), b(4096, 'b');
    std::atomic<bool> stop {false};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i)
            text.SetValue(i % 2 ? a : b);
    });
    bool torn = false;
    for (int i = 0; i < 20000; ++i) {
        const std::string seen = text.GetValue();
        torn = torn || (seen != a && seen != b && !seen.empty());
    }
    stop = true;
    writer.join();
    EXPECT_FALSE(torn);
}
