// The files of one presort-run or presort-replay run in its output folder,
// put in place together. Each is written beside its name in the folder
// (vxos::StagedOutput) and none takes its name until the run has written
// them all; then, at one time for the end signals, they take their names
// and the previous run's files that this run did not write go (those the
// folder holds once its lock is taken: a run that came meanwhile counts
// as a previous one, so the folder holds one run's files). A run that
// fails, or is ended by SIGTERM, SIGINT or SIGHUP, leaves the folder as it
// was. Files of the folder that are no run's (a log the caller writes
// there) are never moved or removed. A run killed outright (SIGKILL) leaves
// its staged files (".<name>.part-XXXXXX"); the next run to the folder
// removes them.
#pragma once

#include "platform/os/StagedOutput.h"

#include <map>
#include <memory>
#include <ostream>
#include <string>

class RunOutputFiles {
public:
    // Throws std::runtime_error when `folder` names something that is no folder.
    explicit RunOutputFiles(const std::string& folder);
    // Drops every file not put in place.
    ~RunOutputFiles();
    RunOutputFiles(const RunOutputFiles&) = delete;
    RunOutputFiles& operator=(const RunOutputFiles&) = delete;

    // The run's file `name` (one of the run outputs), to write into; raises
    // EVxException with the reason when it cannot be made.
    std::ostream& File(const std::string& name);
    // Leaves the file `name` out of the run: it is not put in place.
    void Drop(const std::string& name);
    // Puts every file written in place and removes the previous run's
    // others; false with `error` set when it cannot (the folder then keeps
    // what it held).
    bool Commit(std::string& error);

    // The files a run writes into its folder.
    static bool IsRunOutput(const std::string& name);

private:
    std::string folder_;
    std::map<std::string, std::unique_ptr<vxos::StagedOutput>> files_;
};
