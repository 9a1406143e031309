// What every call of a Firebird services manager is built from: its
// parameter buffers, the text of a failed call's status, where a
// database's manager is ("service_mgr" of the engine in this program, or
// "host/port:service_mgr" for a database on a server), and the reading of
// its answers.
#pragma once

#include <ibase.h>

#include <cstddef>
#include <cstdint>
#include <string>

class TVxFBParameterBuffer {
public:
    void Byte(std::uint8_t b) { bytes_.push_back(static_cast<char>(b)); }
    // A short text: one length byte (attach parameters).
    void ShortText(std::uint8_t tag, const std::string& text)
    {
        Byte(tag);
        Byte(static_cast<std::uint8_t>(text.size() > 255 ? 255 : text.size()));
        bytes_.append(text, 0, 255);
    }
    // A text with a two-byte length (service start parameters).
    void Text(std::uint8_t tag, const std::string& text)
    {
        Byte(tag);
        Byte(static_cast<std::uint8_t>(text.size() & 0xFF));
        Byte(static_cast<std::uint8_t>((text.size() >> 8) & 0xFF));
        bytes_ += text;
    }
    void Number(std::uint8_t tag, std::uint32_t value)
    {
        Byte(tag);
        for (int i = 0; i < 4; ++i)
            Byte(static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF));
    }
    const char* Data() const { return bytes_.data(); }
    unsigned short Size() const { return static_cast<unsigned short>(bytes_.size()); }

private:
    std::string bytes_;
};

std::string VxFBServiceStatusText(const ISC_STATUS* status);

// Where a database lives for the services manager: the manager to attach
// and the database's name there.
struct TVxFBServiceAddress {
    std::string Manager;
    std::string Database;
};
TVxFBServiceAddress VxFBServiceAddressOf(const std::string& database);

// The attach parameters of a services manager: the version and the login.
TVxFBParameterBuffer VxFBServiceLogin(const std::string& user, const std::string& password);

// One answer of isc_service_query: the line (if any), the backup's bytes
// a server sent, how many bytes of the backup a restore asks for, and
// whether the output has ended.
struct TVxFBServiceAnswer {
    std::string Line;
    bool HasLine = false;
    std::string Data;
    std::size_t Wanted = 0;
    bool Ended = false;
};
TVxFBServiceAnswer VxFBParseServiceAnswer(const char* buffer, std::size_t size);
