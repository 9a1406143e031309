// The one start of a program's application object. Where no window is
// needed the run goes on Qt's offscreen platform and never touches a
// display. Else it shows on the display the run chose (the program asks
// first whether it answers, see ScreenOfRun), and the whole connection to
// it has a limit: a display that takes the connection and then stalls ends
// the run with its reason instead of holding it for ever. While the toolkit
// connects, the first end signal ends the run at once with 128 + n (the
// main thread is inside the toolkit and cannot look at a noted signal).
// Afterwards the display's going away is watched (TDisplayLossWatch).
//
//   vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow,
//                                       vxui::ToolStartEnds("import-qpv2"));
#pragma once

#include "platform/ui/Display.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vxui {

enum class TScreenUse {
    NoWindow,  // Qt's offscreen platform, whatever DISPLAY names
    Display,   // the platform the run chose: the display DISPLAY names unless offscreen
};

// How a start ends the run when it cannot go on; each is called at most
// once, on any thread, and the process ends right after.
struct TStartEnds {
    // An end signal n while the toolkit connects: says so and removes the
    // run's work; the process ends with 128 + n.
    std::function<void(int signal)> signalled;
    // The display did not complete the connection within the limit: says
    // so; answers the exit status.
    std::function<int(const std::string& display)> stalled;
    // The display went away afterwards: answers the exit status.
    std::function<int()> lost;
};

// A tool's ends: "<tool>: ..." on stderr, its staged outputs removed; 1
// for a display that stalled or went away.
TStartEnds ToolStartEnds(const std::string& tool);

// Longer than the whole connection of the toolkit to a display that
// answers takes, even over a slow network.
inline constexpr std::chrono::seconds kDisplayConnectLimit {20};

// The toolkit's start while it lives: puts a run without windows on the
// offscreen platform, and for one on a display ends the run through `ends`
// when the limit passes or an end signal comes.
class TToolkitStart {
public:
    TToolkitStart(TScreenUse use, const TStartEnds& ends);
    ~TToolkitStart();
    TToolkitStart(const TToolkitStart&) = delete;
    TToolkitStart& operator=(const TToolkitStart&) = delete;

private:
    struct TState;
    std::shared_ptr<TState> state_;
};

// The application object (QApplication or the program's own kind of it),
// made through the one start, with the display's loss watched while it
// lives.
template <class TApp = QApplication>
class TStartedApplication {
public:
    TStartedApplication(int& argc, char** argv, TScreenUse use, TStartEnds ends) : ends_(std::move(ends))
    {
        {
            const TToolkitStart start(use, ends_);
            app_ = std::make_unique<TApp>(argc, argv);
        }
        watch_.emplace(ends_.lost ? ends_.lost : [] { return 1; });
    }
    TStartedApplication(const TStartedApplication&) = delete;
    TStartedApplication& operator=(const TStartedApplication&) = delete;

    TApp& App() { return *app_; }

private:
    TStartEnds ends_;
    std::unique_ptr<TApp> app_;
    std::optional<TDisplayLossWatch> watch_;  // gone before the application
};

}  // namespace vxui
