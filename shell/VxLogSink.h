// TVxLogSink: where a data module writes its log lines. The main window's
// start-up points it at the program's logger; tests capture the lines.
// An empty sink drops them.
#pragma once

#include <functional>
#include <string>

enum class TVxLogLevel { Critical, Error, Warning, Info, Debug };

using TVxLogSink = std::function<void(TVxLogLevel level, const std::string& message)>;
