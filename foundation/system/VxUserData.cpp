// Run mode and explanation switch over two process-wide registry values.
#include "foundation/system/VxUserData.h"

#include "foundation/system/VxRegistry.h"

#include <array>
#include <memory>
#include <mutex>
#include <string_view>

namespace {

// The stored text of each run mode, in number order.
constexpr std::array<std::string_view, 6> kRunModeTexts = {"Off", "Unattended", "On", "Burn Test", "Debug", "Test"};

constexpr const char* kUserKey = "Software\\Vextorial";

struct UserValues {
    TVxRegString runMode {vxreg::RootKey::CurrentUser, false, std::string("Off"), "VextorialMode", kUserKey};
    TVxRegBoolean showExplanations {vxreg::RootKey::CurrentUser, false, false, "ShowExplanations", kUserKey};
};

std::once_flag gCreated;
std::unique_ptr<UserValues> gValues;

UserValues& Values()
{
    std::call_once(gCreated, [] { gValues = std::make_unique<UserValues>(); });
    return *gValues;
}

bool SameText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

TPVxUserData::TPVxUserData() { DataModuleCreate(); }

void TPVxUserData::DataModuleCreate() { Values(); }

std::string TPVxUserData::RunModeText(int mode)
{
    return std::string(mode >= 1 && mode <= 5 ? kRunModeTexts[static_cast<size_t>(mode)] : kRunModeTexts[0]);
}

int TPVxUserData::RunModeOfText(const std::string& text)
{
    for (size_t mode = 1; mode < kRunModeTexts.size(); ++mode) {
        if (SameText(text, kRunModeTexts[mode]))
            return static_cast<int>(mode);
    }
    return rmOff;
}

int TPVxUserData::GetRunMode() const { return RunModeOfText(GetModeText()); }

std::string TPVxUserData::GetModeText() const { return Values().runMode.GetValue(); }

void TPVxUserData::SetRunMode(int mode) { Values().runMode.SetValue(RunModeText(mode)); }

bool TPVxUserData::IsBurnTest() const { return GetRunMode() == rmBurnTest; }

bool TPVxUserData::IsDebugOrTest() const
{
    const int mode = GetRunMode();
    return mode == rmDebug || mode == rmTest;
}

bool TPVxUserData::IsSupportMode() const { return GetRunMode() >= rmOn; }

bool TPVxUserData::IsTest() const { return GetRunMode() == rmTest; }

bool TPVxUserData::IsUnattendedOrBurnTest() const
{
    const int mode = GetRunMode();
    return mode == rmUnattended || mode == rmBurnTest;
}

bool TPVxUserData::GetShowExplanations() const { return Values().showExplanations.GetValue(); }

void TPVxUserData::SetShowExplanations(bool value) { Values().showExplanations.SetValue(value); }
