// Status logs kept brief: a verb's automation log, which a scheduler keeps
// run after run, takes the task and error lines of every progress window
// that writes to it, not every step of an engine (a gbak line, a byte
// count). The windows themselves still show every line.
#pragma once

#include <string>

// From now on in this process, status lines written to `path` are only
// task and error lines. An empty path is ignored.
void KeepStatusLogBrief(const std::string& path);
