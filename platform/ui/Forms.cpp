#include "platform/ui/Forms.h"

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QVariant>
#include <QWidget>

namespace vxui {
namespace {
QPointer<QWidget> gMainForm;
constexpr const char* kTagProperty = "vxTag";
}  // namespace

void SetMainForm(QWidget* form)
{
    gMainForm = form;
}

QWidget* MainForm()
{
    if (gMainForm)
        return gMainForm;
    return QApplication::activeWindow();
}

void CenterOn(QWidget* window, const QWidget* owner)
{
    QRect area;
    if (owner != nullptr && owner->window() != window)
        area = owner->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        window->move(area.center() - window->rect().center());
}

int TagOf(const QObject* object)
{
    return object == nullptr ? 0 : object->property(kTagProperty).toInt();
}

void SetTag(QObject* object, int tag)
{
    object->setProperty(kTagProperty, tag);
}

}  // namespace vxui
