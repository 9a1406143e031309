// TVxSounds: the two system sounds of the main window, played only while
// the user allows sounds.
#pragma once

class TVxSounds {
public:
    bool Enabled = false;

    // Without waiting; silently nothing where the desktop plays no sounds.
    void PlayAsterisk() const;
    void PlayExit() const;
};
