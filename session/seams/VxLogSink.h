// TVxLogSink: where a data module writes its log lines. The main window's
// start-up points it at the program's logger (LogSinkOf); tests capture the
// lines. An empty sink drops them.
#pragma once

#include <functional>
#include <string>

class TvxLogger;

enum class TVxLogLevel { Critical, Error, Warning, Info, Debug };

using TVxLogSink = std::function<void(TVxLogLevel level, const std::string& message)>;

// A sink writing into `logger` at the line's level; the logger must outlive it.
TVxLogSink LogSinkOf(TvxLogger& logger);
