// Facts about the machine that the main window shows and stores in a list:
// the free and total space of the drive holding the user's files, the
// available and total physical memory, the system's version text, and the
// byte-size text they are written with.
#pragma once

#include <cstdint>
#include <string>

// " GB" from 2^30 on, " MB" from 2^20, " KB" from 10240 (not 1024), else
// " bytes"; the number is the first 5 characters of its shortest form.
std::string FormatByteSize(std::uint64_t bytes);

std::uint64_t DiskFreeBytes();
std::uint64_t DiskSizeBytes();
std::uint64_t AvailableMemoryBytes();
std::uint64_t TotalMemoryBytes();
// The system's name and release, e.g. "Linux 6.1.0-18-amd64".
std::string SystemVersionText();
// The system's own name from its release file (PRETTY_NAME of
// /etc/os-release) and, in brackets, the kernel's SystemVersionText.
std::string OperatingSystemText(const std::string& releaseFile = "/etc/os-release");
