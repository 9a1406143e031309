// One QApplication for a test executable, made on first use.
#pragma once

#include <QApplication>

inline QApplication* EnsureQtApp()
{
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        return app;
    static int argc = 1;
    static char name[] = "vx_tests";
    static char* argv[] = {name, nullptr};
    // Left alive to the end of the process: Qt's own statics go first.
    static QApplication* app = new QApplication(argc, argv);
    return app;
}
