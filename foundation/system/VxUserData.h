// VxUserData: the user's run mode and explanation switch, kept in the user's
// registry hive under "Software\Vextorial" as "VextorialMode" (a text,
// default "Off") and "ShowExplanations" (a Boolean, default false).
//
// Run modes: 0 "Off", 1 "Unattended", 2 "On", 3 "Burn Test", 4 "Debug",
// 5 "Test". The mode is read afresh on every question, so a change in the
// registry takes effect at once.
#pragma once

#include <string>

// The user data module; the base of the program's user data module.
class TPVxUserData {
public:
    enum TVxRunMode { rmOff = 0, rmUnattended = 1, rmOn = 2, rmBurnTest = 3, rmDebug = 4, rmTest = 5 };

    TPVxUserData();
    virtual ~TPVxUserData() = default;

    // Makes the two process-wide registry values the first time in the
    // process; later data modules reuse them. Called by the constructor.
    void DataModuleCreate();

    // The stored text compared without regard to case with the mode names;
    // anything else, and a missing value, is Off.
    int GetRunMode() const;
    // The stored text as it is ("Off" when missing).
    std::string GetModeText() const;
    // Writes the mode's name; "Off" for a number outside 1..5.
    void SetRunMode(int mode);

    bool IsBurnTest() const;               // 3
    bool IsDebugOrTest() const;            // 4 or 5
    bool IsSupportMode() const;            // 2 to 5: the support commands are open
    bool IsTest() const;                   // 5
    bool IsUnattendedOrBurnTest() const;   // 1 or 3: no message boxes

    // The names some callers know these by.
    int GetMode() const { return GetRunMode(); }
    bool IsUnattended() const { return IsUnattendedOrBurnTest(); }

    bool GetShowExplanations() const;
    void SetShowExplanations(bool value);

    // The stored text of a mode number ("Off" outside 1..5), and the number
    // of a stored text.
    static std::string RunModeText(int mode);
    static int RunModeOfText(const std::string& text);
};
