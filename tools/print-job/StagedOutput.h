// The output file of a raw printer job, written beside its target and put
// in the target's place only when every job of the run succeeded: a job
// that fails, or a run that is stopped, leaves the previous file byte for
// byte. A target that is no regular file (a device, a pipe) is written in
// place, its node kept. A run killed outright (SIGKILL) leaves its staged
// file (.<name>.part-XXXXXX) beside the target; the next run removes it.
#pragma once

#include <string>

class StagedOutput {
public:
    // Throws std::runtime_error when no file can be made beside `target`.
    explicit StagedOutput(const std::string& target);
    // Removes the staged file unless it was put in place.
    ~StagedOutput();
    StagedOutput(const StagedOutput&) = delete;
    StagedOutput& operator=(const StagedOutput&) = delete;

    // Where the jobs write.
    const std::string& Path() const { return path_; }
    // Puts the written file in the target's place; false with `error` set
    // when it cannot.
    bool Commit(std::string& error);

private:
    std::string target_, path_;
    bool staged_ = false;
    int lock_ = -1;  // held on the staged file: a live run's file is never taken for a leftover
};
