// TVxFBEventAlerter: listens for Firebird events (POST_EVENT) on one
// attachment. Each event posted and committed by any attachment of the
// database reaches OnEventAlert with its name and how often it was posted.
//
//   TVxFBEventAlerter alerter(db);
//   alerter.Events = {"test_event"};
//   alerter.OnEventAlert = [](const std::string& name, int count) { ... };
//   alerter.RegisterEvents();
//
// OnEventAlert runs on the alerter's own thread: hand the work to the main
// thread (vxui::RunOnMainThread) before touching any window. At most 15
// events per alerter, as the engine's event block allows.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class TVxFBDatabase;

class TVxFBEventAlerter {
public:
    explicit TVxFBEventAlerter(TVxFBDatabase& db);
    ~TVxFBEventAlerter();
    TVxFBEventAlerter(const TVxFBEventAlerter&) = delete;
    TVxFBEventAlerter& operator=(const TVxFBEventAlerter&) = delete;

    std::vector<std::string> Events;
    std::function<void(const std::string& name, int count)> OnEventAlert;

    void RegisterEvents();
    void UnRegisterEvents();
    bool Registered() const { return registered_; }

private:
    static void Deliver(void* self, unsigned short length, const unsigned char* updated);
    void Run();
    void Queue();

    TVxFBDatabase& db_;
    bool registered_ = false;
    unsigned char* eventBuffer_ = nullptr;
    unsigned char* resultBuffer_ = nullptr;
    long bufferLength_ = 0;
    long eventId_ = 0;

    std::mutex mutex_;
    std::condition_variable signal_;
    bool pending_ = false;
    bool stopping_ = false;
    bool baselineTaken_ = false;  // the first delivery (current counts) has been read
    std::thread worker_;
};
