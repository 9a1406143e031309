#include "foundation/forms/VxSounds.h"

#include "platform/ui/Beep.h"

void TVxSounds::PlayAsterisk() const
{
    if (Enabled)
        vxui::PlaySystemSound("dialog-information");
}

void TVxSounds::PlayExit() const
{
    if (Enabled)
        vxui::PlaySystemSound("desktop-logout");
}
