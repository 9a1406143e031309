// The process's one gate between end signals and outputs put in place
// (see OutputGate.h).
#include "platform/os/OutputGate.h"

#include "base/VxException.h"
#include "platform/os/Signals.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <mutex>
#include <vector>

namespace {

// Keeps one record, under one lock, of the end signal, the outputs in place, the staged files and
// the sends and waits under way. An output enters through PutInPlace or HandOver, which refuse
// once a signal is noted. A signal is noted first, then stops what is under way, and ends the
// process only if no output is in place and no send is running. The mutex is not recursive, so a
// callback run under it must not call back into the gate.
struct GateState {
    std::mutex lock;
    int signal = 0;
    int placed = 0;                   // outputs put in place
    std::vector<std::string> staged;  // staged files not yet in place
    std::function<void(const std::string&)> stagedFolderObserver;
    std::function<void(const std::string&)> placedOutputObserver;
    int standardOutput = STDOUT_FILENO;
    std::map<int, std::function<void()>> handOvers;  // under way: how each is stopped
    int nextHandOver = 0;
    std::map<int, std::function<void()>> waits;  // lock waits under way: how each is woken
    int nextWait = 0;
};

}  // namespace

// The gate of the executable; found by name from the print library.
extern "C" __attribute__((visibility("default"))) void* vxProcessOutputGate()
{
    static GateState state;
    return &state;
}

namespace vxos {

namespace {

GateState& Gate()
{
    static GateState* const gate = [] {
        using Finder = void* (*)();
        // A library with its own copy of this code must share the executable's state, so the
        // function is looked up by name across the process. The local one serves when the lookup
        // finds none.
        auto find = reinterpret_cast<Finder>(::dlsym(RTLD_DEFAULT, "vxProcessOutputGate"));
        return static_cast<GateState*>(find ? find() : vxProcessOutputGate());
    }();
    return *gate;
}

std::string EndedText(int signal)
{
    return "the run was ended by signal " + std::to_string(signal) + ".";
}

// Notes the signal and stops every hand-over under way; the gate is held.
void NoteAndStop(GateState& gate, int signal)
{
    // The first signal stays: 15 followed by 2 leaves 15. The stops below are called again for
    // each signal, so they must bear repetition.
    if (gate.signal == 0)
        gate.signal = signal;
    for (const auto& [id, stop] : gate.handOvers)
        stop();
    for (const auto& [id, stop] : gate.waits)
        stop();
}

}  // namespace

void PutInPlace(const std::string& what, const std::function<void()>& putInPlace)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    if (gate.signal != 0)
        throw EVxException(what + " was not put in place: " + EndedText(gate.signal));
    // Runs under the lock, so a signal is noted either before the output is begun or after it is
    // counted. If it throws, nothing is counted.
    putInPlace();
    ++gate.placed;
}

void HandOver(const std::string& what, const std::function<void()>& send, const std::function<void()>& stop)
{
    GateState& gate = Gate();
    int id = 0;
    {
        std::lock_guard<std::mutex> held(gate.lock);
        if (gate.signal != 0)
            throw EVxException(what + " was not sent: " + EndedText(gate.signal));
        id = ++gate.nextHandOver;
        gate.handOvers[id] = stop;
    }
    // Takes the entry out even when `send` throws, so `stop` is not called after HandOver has
    // returned.
    struct Ended {
        GateState& gate;
        int id;
        ~Ended()
        {
            std::lock_guard<std::mutex> held(gate.lock);
            gate.handOvers.erase(id);
        }
    } ended {gate, id};
    // Sent without the lock, or a signal could not get in to call `stop`.
    send();
    // Counted before `ended` removes the entry, so a signal in between still sees the send. This
    // guard is destroyed first, which frees the lock for the destructor of `ended`.
    std::lock_guard<std::mutex> held(gate.lock);
    ++gate.placed;
}

void NoteEndSignal(int signal)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    NoteAndStop(gate, signal);
}

int NotedEndSignal()
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    return gate.signal;
}

bool StopOnEndSignal(const std::function<void()>& stop, int& id)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    // Check and entry share one hold of the lock, so no signal slips between them. On false
    // nothing is registered and `id` is left untouched.
    if (gate.signal != 0)
        return false;
    id = ++gate.nextWait;
    gate.waits[id] = stop;
    return true;
}

// Waits for the lock, so once this returns `stop` is neither running nor called again, and what it
// refers to may go.
void ForgetStop(int id)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.waits.erase(id);
}

void MakeStaged(const std::string& folder, const std::function<std::string()>& make)
{
    GateState& gate = Gate();
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> held(gate.lock);
        // Copied out and called without the lock, so the observer may itself use the gate.
        observer = gate.stagedFolderObserver;
    }
    if (observer)
        observer(folder);
    // The file is made and listed in one hold, so a signal cannot find it made but unlisted. An
    // empty path means none was made.
    std::lock_guard<std::mutex> held(gate.lock);
    const std::string path = make();
    if (!path.empty())
        gate.staged.push_back(path);
}

void SetStagedFolderObserver(std::function<void(const std::string& folder)> observer)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.stagedFolderObserver = std::move(observer);
}

void SetPlacedOutputObserver(std::function<void(const std::string& target)> observer)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.placedOutputObserver = std::move(observer);
}

void TellPlaced(const std::string& target)
{
    GateState& gate = Gate();
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard<std::mutex> held(gate.lock);
        observer = gate.placedOutputObserver;
    }
    if (observer)
        observer(target);
}

int StandardOutputDescriptor()
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    return gate.standardOutput;
}

void SetStandardOutputDescriptor(int fd)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    gate.standardOutput = fd;
}

// A path left in the list would be unlinked at the end, whatever file then bears that name.
void ForgetStaged(const std::string& path)
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    std::erase(gate.staged, path);
}

void RemoveStagedFiles()
{
    GateState& gate = Gate();
    std::lock_guard<std::mutex> held(gate.lock);
    for (const std::string& path : gate.staged)
        ::unlink(path.c_str());
    gate.staged.clear();
}

void EndRunOnEndSignals()
{
    FailWritesWithoutSignals();
    RouteEndSignals([](int signal) {
        GateState& gate = Gate();
        std::lock_guard<std::mutex> held(gate.lock);
        NoteAndStop(gate, signal);
        // The run goes on, its later outputs refused: past an output in
        // place, or to the end of a send just stopped, which says how it went.
        if (gate.placed > 0 || !gate.handOvers.empty())
            return;
        // _exit runs no destructors, so the staged files go here. The lock is held to the end, so
        // no output can be put in place meanwhile. Signal 15 gives status 143.
        for (const std::string& path : gate.staged)
            ::unlink(path.c_str());
        ::_exit(128 + signal);
    });
}

int ExitStatusOfRun(int status)
{
    const int signal = NotedEndSignal();
    // A run that succeeded keeps 0 despite a signal. With signal 2 noted, a status of 1 becomes
    // 130.
    return signal != 0 && status != 0 ? 128 + signal : status;
}

}  // namespace vxos
