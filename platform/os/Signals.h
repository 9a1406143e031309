// The signals that end a session (SIGTERM, SIGINT, SIGHUP) routed to the
// program's own end instead of wherever a library put its handler. They
// are blocked in every thread and read by one watcher thread, so no
// library (the embedded database engine drops its connections on them)
// ever sees them; a second signal ends the process at once.
#pragma once

#include <csignal>
#include <functional>

namespace vxos {

// Call first thing in main(), before any other thread exists. `onFirst`
// runs on the watcher thread with the signal's number; it should hand the
// work to the main thread. A second signal removes the process's staged
// outputs (OutputGate.h) and ends it at once with 128 + n. A program this
// process starts must be given an empty signal mask
// (posix_spawnattr_setsigmask), as StartProgram does.
void RouteEndSignals(std::function<void(int signal)> onFirst);

// Once the run's work has taken effect for good (a verb's commit), the
// status the run ends with however it ends: a second end signal then ends
// it with this status instead of 128 + n.
void FixRunStatus(int status);

// While one lives (on any thread), a second end signal does not end the
// process at once: a list out of use or part replaced is being made whole
// (a served restore's replacement and its putting back). The process then
// ends, as the second signal asked, when the last one goes.
class TEndDeferred {
public:
    TEndDeferred();
    ~TEndDeferred();
    TEndDeferred(const TEndDeferred&) = delete;
    TEndDeferred& operator=(const TEndDeferred&) = delete;
};

// A write that fails says why, as every other failed write does, instead
// of ending the process without a word: SIGPIPE (a pipe or socket whose
// reader left: "Broken pipe") and SIGXFSZ (past the file size limit: "File
// too large") are ignored. First thing in main(), with RouteEndSignals.
void FailWritesWithoutSignals();

// While it lives, the first end signal ends the process at once instead of
// going to RouteEndSignals' `onFirst`: `end` (on the watcher thread) says
// why and removes what the run made, then the process ends with 128 + n. A
// first signal that came before it was made ends the process at its making.
// For a step that cannot stop to look at a noted signal (the toolkit's
// connection to a display). Without RouteEndSignals it does nothing: the
// signal's default ends the process anyway.
class TEndAtOnce {
public:
    explicit TEndAtOnce(std::function<void(int signal)> end);
    ~TEndAtOnce();
    TEndAtOnce(const TEndAtOnce&) = delete;
    TEndAtOnce& operator=(const TEndAtOnce&) = delete;

private:
    std::function<void(int signal)> end_;
};

// Holds the end signals of this thread while it lives: one that comes
// meanwhile is delivered when it ends. A tool that makes a file and then
// arms its handler to remove it holds them over both, so no signal falls
// between the two.
class THeldEndSignals {
public:
    THeldEndSignals();
    ~THeldEndSignals();
    THeldEndSignals(const THeldEndSignals&) = delete;
    THeldEndSignals& operator=(const THeldEndSignals&) = delete;

private:
    sigset_t before_;
};

}  // namespace vxos
