// The main window's answers to the subsystems, held for the session.
#include "session/seams/VxWindowSeams.h"

namespace {

// Keeps one process-wide set of callbacks through which other code reaches the main window, with
// each free function forwarding to the callback of its kind. A callback that is not set yields
// null, false or no action, so a caller has to cope with a null widget, logger or action.
// Registering replaces the whole set, so a callback left empty in the new set drops the former
// answer.
TVxWindowSeams& Seams()
{
    static TVxWindowSeams seams;
    return seams;
}

}  // namespace

void RegisterWindowSeams(TVxWindowSeams seams) { Seams() = std::move(seams); }

QWidget* MainWindowWidget() { return Seams().Widget ? Seams().Widget() : nullptr; }
TvxLogger* MainWindowLogger() { return Seams().Logger ? Seams().Logger() : nullptr; }
QAction* MainWindowAction(const std::string& name) { return Seams().Action ? Seams().Action(name) : nullptr; }

bool MainWindowHasTaskPlugin(const std::string& name)
{
    return Seams().HasTaskPlugin && Seams().HasTaskPlugin(name);
}

void MainWindowRunTaskPlugin(const std::string& name)
{
    if (Seams().RunTaskPlugin) Seams().RunTaskPlugin(name);
}

void RefreshMainWindowState()
{
    if (Seams().RefreshWindowState) Seams().RefreshWindowState();
}

void ShowMainWindowNoListPanel()
{
    if (Seams().ShowNoListPanel) Seams().ShowNoListPanel();
}

bool MainWindowCloseRequested() { return Seams().CloseRequested && Seams().CloseRequested(); }

void ClearMainWindowCloseRequest()
{
    if (Seams().ClearCloseRequest) Seams().ClearCloseRequest();
}
