#include "platform/ui/Beep.h"

#include "platform/os/Processes.h"

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>

#include <atomic>

namespace vxui {
namespace {
std::atomic<long> gBeeps{0};
std::atomic<long> gSounds{0};
}

void Beep()
{
    ++gBeeps;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr)
        QApplication::beep();
}

long BeepCount()
{
    return gBeeps.load();
}

long SystemSoundCount()
{
    return gSounds.load();
}

void PlaySystemSound(const std::string& alias)
{
    ++gSounds;
    // The freedesktop sound theme player; absent on most servers.
    const QString player = QStandardPaths::findExecutable(QStringLiteral("canberra-gtk-play"));
    if (player.isEmpty())
        return;
    vxos::StartProgram({player.toStdString(), "-i", alias});
}

}  // namespace vxui
