// What the subsystems ask of the main window, which sits above them and which
// they never include: its widget (the owner and centre of their dialogs), its
// logger and actions, the task plug-ins of its Task menu, a refresh of its
// state, and whether the end of the session was asked for while they worked.
//
// The shell registers the window's answers when it makes the window and
// clears them when the window goes. With none registered (tests, tools that
// run without the window) there is no window: no widget, no logger, no
// action, no plug-in, nothing to refresh and no end asked for.
#pragma once

#include <functional>
#include <string>

class QAction;
class QWidget;
class TvxLogger;

struct TVxWindowSeams {
    std::function<QWidget*()> Widget;
    std::function<TvxLogger*()> Logger;
    std::function<QAction*(const std::string& name)> Action;
    std::function<bool(const std::string& name)> HasTaskPlugin;
    std::function<void(const std::string& name)> RunTaskPlugin;
    std::function<void()> RefreshWindowState;
    std::function<void()> ShowNoListPanel;
    std::function<bool()> CloseRequested;
    std::function<void()> ClearCloseRequest;
};

// The window's answers; an empty set ({}) says the window is gone.
void RegisterWindowSeams(TVxWindowSeams seams);

QWidget* MainWindowWidget();
TvxLogger* MainWindowLogger();
QAction* MainWindowAction(const std::string& name);
// A visible Task-menu plug-in with that caption, and its run.
bool MainWindowHasTaskPlugin(const std::string& name);
void MainWindowRunTaskPlugin(const std::string& name);
void RefreshMainWindowState();
void ShowMainWindowNoListPanel();
// The end of the session was asked for (File > Exit, a signal) while a long task ran.
bool MainWindowCloseRequested();
void ClearMainWindowCloseRequest();
