// The fixed order in which start-up creates the program's forms and data
// modules, with the splash texts between them and the place where the
// configuration service is set up (after the Python task window, before the
// second half). TVxApplication owns every object it creates, as process-wide
// singletons, and frees them in reverse order at the end of the run. An
// object made early that works on a later one's connection (the finder's
// transaction on the list's) is let go of by that connection when it goes
// (TVxFBDatabase.h).
//
// Each subsystem registers a factory for its own forms; a form whose
// subsystem is not part of this build has no factory and is passed over.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct TStartupStep {
    enum TKind { skStatus, skCreate, skConfigure };
    TKind kind;
    const char* text;  // the splash text, or the class name
};

// Every step, in order.
const std::vector<TStartupStep>& StartupOrder();

class TVxApplication {
public:
    using TFactory = std::function<std::shared_ptr<void>()>;

    struct THooks {
        std::function<void(const std::string&)> setStatus;  // the splash's status line
        std::function<void()> configure;                    // the configuration service and tree
        std::function<bool()> isUnattendedOrBurnTest;
    };

    TVxApplication() = default;
    ~TVxApplication();
    TVxApplication(const TVxApplication&) = delete;
    TVxApplication& operator=(const TVxApplication&) = delete;

    void Register(const std::string& className, TFactory factory);
    bool IsRegistered(const std::string& className) const;
    // Work that needs an object made later in the order than its own form
    // (a hook set on the main window): runs right after that class is made.
    void AfterCreate(const std::string& className, std::function<void()> hook);

    // Runs the creation steps in order. A failure propagates and stops
    // start-up, except a failure creating the about dialog in the Unattended
    // and Burn Test run modes, which is passed over.
    void CreateAll(const THooks& hooks);

    // The names created, in creation order.
    const std::vector<std::string>& Created() const { return createdNames_; }

    // Frees every object, the last created first.
    void FreeAll();

private:
    std::map<std::string, TFactory> factories_;
    std::multimap<std::string, std::function<void()>> afterCreate_;
    std::vector<std::string> createdNames_;
    std::vector<std::shared_ptr<void>> objects_;
};

// A singleton whose process-wide reference is set while it lives and cleared
// when the application frees it.
template <typename T, typename... Args>
std::shared_ptr<void> MakeSingleton(T*& reference, Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)...);
    reference = object;
    return std::shared_ptr<void>(object, [&reference](void* p) {
        if (reference == p) reference = nullptr;
        delete static_cast<T*>(p);
    });
}
