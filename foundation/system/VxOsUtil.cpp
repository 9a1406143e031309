// Operating-system questions over platform/os and platform/crypto.
#include "foundation/system/VxOsUtil.h"

#include "foundation/text/vxBinHex.h"
#include "platform/crypto/Aes256Block.h"
#include "platform/os/Paths.h"
#include "platform/os/Processes.h"
#include "platform/os/System.h"

#include <cerrno>
#include <filesystem>
#include <vector>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

}  // namespace

std::string GetProgramDir() { return vxos::ProgramDir(); }

int CountProcesses(const std::string& name)
{
    std::vector<vxos::ProcessInfo> processes;
    if (!vxos::ListProcesses(processes))
        return 0;
    const std::string wanted = Lower(name);
    // Both names are lowered before comparing, A to Z only.
    int count = 0;
    for (const vxos::ProcessInfo& process : processes)
        count += Lower(process.programName) == wanted ? 1 : 0;
    return count;
}

int CountProgramCopies(const std::string& programFile)
{
    std::vector<vxos::ProcessInfo> processes;
    if (!vxos::ListProcesses(processes))
        return 0;
    std::error_code error;
    // Links in the given path are resolved because /proc names the real program file. If that
    // fails, the path is empty and matches no process.
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(programFile, error);
    int count = 0;
    for (const vxos::ProcessInfo& process : processes) {
        // A fresh error code per process: one that has ended or may not be read is passed over
        // without ending the count.
        std::error_code unreadable;
        const auto program = std::filesystem::read_symlink("/proc/" + std::to_string(process.pid) + "/exe", unreadable);
        count += !unreadable && program == wanted ? 1 : 0;
    }
    return count;
}

bool IsDebuggerAttached() { return vxos::IsTraced(); }

std::string GetFBClientLibName() { return "libfbclient.so.2"; }

std::string LastErrorText()
{
    // Saved first, because later calls may change errno.
    const int error = errno;
    std::string text = vxos::ErrorText(error);
    if (text.size() > 512)
        text.resize(512);
    return text;
}

std::string NewGuidString()
{
    std::vector<uint8_t> bytes(16);
    if (!vxcrypto::RandomBytes(bytes.data(), bytes.size()))
        return {};
    // The low four bits stay random: 0xA7 becomes 0x47, so the third group starts with 4.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);   // version 4: random
    // Keeps six random bits: 0xFF becomes 0xBF. The fourth group thus starts with 8, 9, A or B.
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);   // the standard variant
    const std::string hex = TvxBinHex::Bytes2Hex(bytes);
    // The 16 bytes give 32 digits, cut into groups of 8, 4, 4, 4 and 12.
    return "{" + hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
           "-" + hex.substr(20) + "}";
}

std::string HostToIPv4(const std::string& host)
{
    const std::string address = vxos::FirstIPv4Of(host);
    return address.empty() ? host : address;
}
