// Start-up creates the forms and data modules once each, in the fixed
// order, with the configuration set up in the middle, and frees them in
// reverse order.
#include "shell/start/VxStartupOrder.h"

#include <algorithm>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// Checks how TVxApplication creates, configures and frees its parts, and the table that sets their
// order. Recorder and the hooks append to this one list, so a single comparison shows how
// creations, status texts, the configuration and the frees interleave. The list and the pointers
// below outlive each test, so a test that reads events clears the list first.
std::vector<std::string> g_events;

struct Recorder {
    // The event is built from name_, because the parameter has already been moved from.
    explicit Recorder(std::string name) : name_(std::move(name)) { g_events.push_back("create " + name_); }
    ~Recorder() { g_events.push_back("free " + name_); }
    std::string name_;
};

Recorder* PdmProgram = nullptr;
Recorder* PfmMain = nullptr;
Recorder* PdmList = nullptr;
Recorder* PdgSiteLogin = nullptr;

TVxApplication::THooks Hooks(bool unattended = false)
{
    TVxApplication::THooks hooks;
    hooks.setStatus = [](const std::string& text) { g_events.push_back("status " + text); };
    hooks.configure = [] { g_events.push_back("configure"); };
    hooks.isUnattendedOrBurnTest = [unattended] { return unattended; };
    return hooks;
}

void RegisterFour(TVxApplication& app)
{
    // Registered out of order on purpose: the table decides the order.
    app.Register("TPdgSiteLogin", [] { return MakeSingleton(PdgSiteLogin, "TPdgSiteLogin"); });
    app.Register("TPdmList", [] { return MakeSingleton(PdmList, "TPdmList"); });
    app.Register("TPfmMain", [] { return MakeSingleton(PfmMain, "TPfmMain"); });
    app.Register("TPdmProgram", [] { return MakeSingleton(PdmProgram, "TPdmProgram"); });
}

TEST(StartupOrder, CreatesInTheFixedOrderAndFreesInReverse)
{
    g_events.clear();
    {
        // The inner scope ends app's life, so the frees are in g_events before the comparison
        // below.
        TVxApplication app;
        RegisterFour(app);
        app.CreateAll(Hooks());
        EXPECT_EQ(app.Created(), (std::vector<std::string>{"TPdmProgram", "TPfmMain", "TPdmList", "TPdgSiteLogin"}));
        EXPECT_NE(PdmProgram, nullptr);
        EXPECT_NE(PdgSiteLogin, nullptr);
    }
    // Names of the table that were not registered leave no event, while the status steps report
    // all the same.
    EXPECT_EQ(g_events, (std::vector<std::string>{
                            "create TPdmProgram", "create TPfmMain", "configure", "create TPdmList",
                            "status Initializing address editor", "status Initializing list setup",
                            "status Initializing exception tables", "status Initializing payments",
                            "status Initializing CDRA", "status Initializing Reporting", "create TPdgSiteLogin",
                            "free TPdgSiteLogin", "free TPdmList", "free TPfmMain", "free TPdmProgram"}));
    EXPECT_EQ(PdmProgram, nullptr);
    EXPECT_EQ(PfmMain, nullptr);
}

TEST(StartupOrder, TableHoldsEveryNameOnceWithThePythonWindowBeforeTheConfiguration)
{
    std::vector<std::string> names;
    size_t configure = 0;
    for (size_t i = 0; i < StartupOrder().size(); ++i) {
        const auto& step = StartupOrder()[i];
        if (step.kind == TStartupStep::skCreate) names.push_back(step.text);
        if (step.kind == TStartupStep::skConfigure) configure = i;
    }
    EXPECT_EQ(names.size(), 155u);
    auto sorted = names;
    std::sort(sorted.begin(), sorted.end());
    // Sorting puts equal names side by side, so finding no adjacent pair proves there is no
    // duplicate.
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    // Both neighbours are read by index, so the configuration step can be neither first nor last
    // in the table.
    EXPECT_STREQ(StartupOrder()[configure - 1].text, "TPfmPythonReport");
    EXPECT_STREQ(StartupOrder()[configure + 1].text, "TPdmPrinting");
    EXPECT_EQ(names.front(), "TPdmProgram");
    EXPECT_EQ(names.back(), "TPdgSiteLogin");
}

TEST(StartupOrder, AFailingFormStopsStartUpExceptTheAboutDialogWhenUnattended)
{
    // The return type is spelled out because a body that only throws would deduce void.
    auto failing = [] () -> std::shared_ptr<void> { throw std::runtime_error("access violation"); };
    {
        // This application is gone before the next one fills the same pointers.
        TVxApplication app;
        RegisterFour(app);
        app.Register("TPdgAbout", failing);
        app.CreateAll(Hooks(true));
        EXPECT_EQ(app.Created().back(), "TPdgSiteLogin");
    }
    g_events.clear();
    TVxApplication app;
    RegisterFour(app);
    app.Register("TPdgAbout", failing);
    EXPECT_THROW(app.CreateAll(Hooks(false)), std::runtime_error);
    // TPdgAbout comes after TPdmList and before TPdgSiteLogin, so the throw leaves the first three
    // created.
    EXPECT_EQ(app.Created().back(), "TPdmList");
    // The throw frees nothing by itself here; the explicit call lets the checks below see the
    // result while app still lives.
    app.FreeAll();
    EXPECT_EQ(PdmList, nullptr);
    EXPECT_EQ(g_events.back(), "free TPdmProgram");
}

}  // namespace
