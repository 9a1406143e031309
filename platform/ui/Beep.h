// The short warning beep of refused keystrokes and system sounds by alias.
// Beeps are counted so that tests can see a keystroke was refused.
#pragma once

#include <string>

namespace vxui {

void Beep();
// Beeps since the start of the process.
long BeepCount();

// Plays a desktop sound theme's sound by its alias ("dialog-information",
// "desktop-logout") without waiting, when the desktop offers a player;
// silently nothing otherwise.
void PlaySystemSound(const std::string& alias);
// Sounds asked for since the start of the process, played or not.
long SystemSoundCount();

}  // namespace vxui
