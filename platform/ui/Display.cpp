// The display asked with a limit, and the watch over its going away (see
// Display.h).
#include "platform/ui/Display.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <future>
#include <thread>

#include <unistd.h>

namespace vxui {

bool XDisplayAnswers(const std::string& name, std::chrono::milliseconds limit)
{
    std::promise<bool> answer;
    std::future<bool> answered = answer.get_future();
    // libxcb has no limit of its own: the connect and the server's answer
    // to the setup request both wait for as long as the network lets them.
    std::thread([name, answer = std::move(answer)]() mutable {
        xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
        const bool answers = xcb_connection_has_error(connection) == 0;
        xcb_disconnect(connection);
        answer.set_value(answers);
    }).detach();
    return answered.wait_for(limit) == std::future_status::ready && answered.get();
}

namespace {

// The watched connection while a watch lives.
std::atomic<xcb_connection_t*> g_connection {nullptr};
std::function<int()> g_end;
QtMessageHandler g_previous = nullptr;
std::atomic_flag g_ending = ATOMIC_FLAG_INIT;

void EndIfDisplayGone()
{
    xcb_connection_t* connection = g_connection.load();
    if (!connection || xcb_connection_has_error(connection) == 0) return;
    // What the end does may warn again.
    if (g_ending.test_and_set()) return;
    ::_exit(g_end());
}

// Qt warns that the connection broke just before it calls exit().
void PassOnThenLook(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (g_previous) g_previous(type, context, text);
    EndIfDisplayGone();
}

// An exit() whose warning the logging rules switched off.
void LookAtExit() { EndIfDisplayGone(); }

}  // namespace

TDisplayLossWatch::TDisplayLossWatch(std::function<int()> end)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    g_end = std::move(end);
    static const bool registered = std::atexit(LookAtExit) == 0;
    (void)registered;
    g_previous = qInstallMessageHandler(PassOnThenLook);
    g_connection = x11->connection();
}

TDisplayLossWatch::~TDisplayLossWatch()
{
    if (g_connection.exchange(nullptr)) qInstallMessageHandler(g_previous);
}

}  // namespace vxui
