// Status logs kept brief: a verb's automation log, which a scheduler keeps
// run after run, takes the task, progress and error lines of every progress
// window that writes to it (the steps of the work, such as the close's), not
// an engine's information lines (a gbak line, a byte count). The windows
// themselves still show every line.
#pragma once

#include <string>

// From now on in this process, no information line is written to `path`. An empty path is ignored.
void KeepStatusLogBrief(const std::string& path);
