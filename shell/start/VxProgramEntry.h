// The program's entry: splash, the restart delay, the checks of the screen
// and of a running installer, the creation of every form and data module in
// the fixed order (with the configuration service in the middle), the main
// window's start-up, the message loop and what follows it.
#pragma once

#include "shell/start/VxStartupOrder.h"

#include <functional>
#include <string>
#include <vector>

class QScreen;

struct TProgramEntryHooks {
    // Registers the factories of the forms and data modules in this build.
    std::function<void(TVxApplication&)> registerForms;
    // Sets up the configuration service and the tree over it.
    std::function<void()> configure;
    // After the message loop: the configuration's transient values.
    std::function<void()> afterLoop;
    // Whether a top-level window with this exact title exists.
    std::function<bool(const std::string& title)> windowExists;
    // The restart's wait; tests shorten it.
    std::function<void()> delayStart;
    // Runs the message loop; QApplication::exec by default.
    std::function<int()> messageLoop;
};

// A run that ends before the program's log exists says why on stderr and
// in that log, in the log's own line form.
void ReportEndBeforeStart(const std::string& text);

// The warning for a screen below 1024 by 720, or "" when it is large enough.
std::string ScreenWarning(int width, int height);

// Whether a top-level window of this title exists on the X display
// (through xwininfo; no display, no windows).
bool X11WindowExists(const std::string& title);

// Runs the program with the arguments after its name; answers the
// process's exit status: 0 success, 1 a failed verb (or start), 128 + n
// after signal n ended the session.
int RunProgramEntry(const std::vector<std::string>& arguments, const TProgramEntryHooks& hooks);

// The checks that come before any window, in main(). A verb with the wrong
// arguments is answered with its usage line on stderr: answers 2. A verb
// this run mode does not have is refused on stderr and in the program's
// log: answers 1. Else 0.
int CheckCommandLine(const std::vector<std::string>& arguments);

// The screen of a run, told before Qt starts (which would end the process
// for want of a display): the one given (a platform the caller chose, a
// Wayland session, an X display that answers); none (no DISPLAY, a
// scheduler's run); or a DISPLAY where no X server answers within a few
// seconds (none there, or one that takes the connection and never answers).
enum class TScreen { Given, None, Unreachable };
TScreen ScreenOfRun();

// What stderr and the program's log tell of a DISPLAY no X server answers at.
std::string UnreachableDisplayText(const std::string& display);
// ... and of a display that answered the check, then did not complete the
// toolkit's connection within its limit.
std::string StalledDisplayText(const std::string& display);

// Puts a run without a screen on Qt's offscreen platform: one with no
// display in every run mode, one whose display does not answer in the
// unattended run modes; elsewhere that display is told of and the run ends:
// answers 1. With no screen in the unattended run modes no one can take
// over a window, so a command line that names no verb is refused: answers 1
// (NoVerbRefusal). Else 0.
int ChooseScreen(const std::vector<std::string>& arguments, TScreen screen);

// The end of the session that a first SIGTERM, SIGINT or SIGHUP asks for,
// run on the main thread: lists closed as by File > Exit. Before the main
// window has started the signal is kept (the signal watcher notes it): the
// start ends at its next step, before any list is opened, and a box of the
// start that waits for an answer is closed so that the step comes.
void EndSessionOnSignal(int signal);
// What stderr and the program's log tell of an end signal that ended the
// run before its main window started.
std::string SignalBeforeStartText(int signal);
// A step of the start before the main window: 128 + n after an end signal
// n, told on stderr and in the program's log; else 0.
int EndForSignalBeforeStart();

// The display went away while the program ran: the run fails with the
// reason on stderr and in its logs, its staged outputs are removed; answers
// the exit status (vxui::TDisplayLossWatch ends the process with it).
int EndForLostDisplay();
std::string LostDisplayText(const std::string& display);
