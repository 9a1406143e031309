// The output folder of one presort-run or presort-replay run, put in place
// whole: the run writes into a working folder beside the target, and only
// a run that gets to the end renames it into the target's place (the
// previous run's files then go; other files of the folder stay with it). A
// run that fails, or is stopped by SIGTERM, SIGINT or SIGHUP, leaves the
// target as it was and no working folder behind, so the target always
// holds the files of one whole run. A run killed outright (SIGKILL) leaves
// its working folder; the next run on the same target removes it.
#pragma once

#include <string>

class WholeOutputFolder {
public:
    // Makes the working folder beside `target`. Throws std::runtime_error
    // when the target is no folder or the working folder cannot be made.
    explicit WholeOutputFolder(const std::string& target);
    // Removes the working folder unless it was put in place.
    ~WholeOutputFolder();
    WholeOutputFolder(const WholeOutputFolder&) = delete;
    WholeOutputFolder& operator=(const WholeOutputFolder&) = delete;

    // The working folder, where the run writes its files.
    const std::string& Path() const { return working_; }
    // The working folder's file `name`, kept on the list the signal
    // handler removes.
    std::string File(const std::string& name);
    // Moves the target's other files into the working folder, puts it in
    // the target's place and removes the previous run's files; false with
    // `error` set when it cannot (the other files are then back in the
    // target).
    bool Commit(std::string& error);

    // The files a run writes into its folder (and the ".partial" files they
    // are written through).
    static bool IsRunOutput(const std::string& name);

private:
    std::string target_, working_;
    bool committed_ = false;
    int lock_ = -1;  // held on the working folder: a live run's folder is never taken for a leftover
};
