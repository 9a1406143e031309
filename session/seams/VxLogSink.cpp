// LogSinkOf: a data module's log lines into the program's logger.
#include "session/seams/VxLogSink.h"

#include "foundation/system/TvxLogger.h"

// Turns a logger into a callable sink that passes each line to the logger method of its level; the
// lambda holds only a reference to the logger.
TVxLogSink LogSinkOf(TvxLogger& logger)
{
    return [&logger](TVxLogLevel level, const std::string& message) {
        switch (level) {
        case TVxLogLevel::Critical: logger.Critical(message); break;
        case TVxLogLevel::Error: logger.Error(message); break;
        case TVxLogLevel::Warning: logger.Warning(message); break;
        case TVxLogLevel::Info: logger.Info(message); break;
        case TVxLogLevel::Debug: logger.Debug(message); break;
        }
    };
}
