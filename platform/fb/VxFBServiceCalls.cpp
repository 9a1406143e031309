// Services manager calls: status texts, addresses, logins, answers (see
// VxFBServiceCalls.h).
#include "platform/fb/VxFBServiceCalls.h"

#include "platform/fb/TVxFBDatabase.h"

// Prepares and reads the exchanges with a Firebird services manager: a database name is split into
// the manager to attach and the name used there, the login is packed into an attach buffer, and
// each query answer is decoded into one struct. A failed call's status vector becomes text with
// one engine message per line. The functions share no state, so each can be called on its own.
std::string VxFBServiceStatusText(const ISC_STATUS* status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS* vector = status;
    // fb_interpret moves vector past the message it wrote and returns zero when none is left,
    // which ends the loop.
    while (fb_interpret(buffer, sizeof buffer, &vector))
        text += (text.empty() ? "" : "\n") + std::string(buffer);
    return text;
}

TVxFBServiceAddress VxFBServiceAddressOf(const std::string& database)
{
    if (!TVxFBDatabase::IsRemoteName(database))
        return {"service_mgr", database};
    // Only the first colon separates: "host/3051:/data/a.fdb" gives "host/3051:service_mgr" and
    // "/data/a.fdb", and a later colon stays in the path.
    const std::size_t colon = database.find(':');
    return {database.substr(0, colon) + ":service_mgr", database.substr(colon + 1)};
}

TVxFBParameterBuffer VxFBServiceLogin(const std::string& user, const std::string& password)
{
    TVxFBParameterBuffer attach;
    attach.Byte(isc_spb_version);
    attach.Byte(isc_spb_current_version);
    if (!user.empty())
        attach.ShortText(isc_spb_user_name, user);
    if (!password.empty())
        attach.ShortText(isc_spb_password, password);
    return attach;
}

TVxFBServiceAnswer VxFBParseServiceAnswer(const char* buffer, std::size_t size)
{
    TVxFBServiceAnswer answer;
    std::size_t p = 0;
    bool waited = false;
    while (p < size && static_cast<std::uint8_t>(buffer[p]) != isc_info_end) {
        const std::uint8_t item = static_cast<std::uint8_t>(buffer[p++]);
        if (item == isc_info_svc_line) {
            const auto length = static_cast<std::size_t>(isc_vax_integer(buffer + p, 2));
            p += 2;
            answer.Line.assign(buffer + p, length);
            p += length;
            answer.HasLine = length > 0;
        } else if (item == isc_info_svc_to_eof) {
            // Unsigned: a chunk may be longer than 32 KB.
            const std::size_t length = static_cast<std::uint8_t>(buffer[p]) |
                                       static_cast<std::size_t>(static_cast<std::uint8_t>(buffer[p + 1])) << 8;
            p += 2;
            answer.Data.assign(buffer + p, length);
            p += length;
        } else if (item == isc_info_truncated) {
            waited = true;  // more of the backup follows
        } else if (item == isc_info_svc_stdin) {
            answer.Wanted = static_cast<std::size_t>(isc_vax_integer(buffer + p, 4));
            p += 4;
        } else if (item == isc_info_svc_timeout || item == isc_info_data_not_ready) {
            waited = true;
        } else {
            // The length of an unknown item is unknown too, so nothing after it can be read; what
            // was decoded before it is kept.
            break;
        }
    }
    // The end is inferred from an answer that brings nothing and reports no wait: a lone line item
    // of length 0 ends the output, but with a timeout item beside it the caller has to query
    // again.
    answer.Ended = !answer.HasLine && answer.Data.empty() && !waited && answer.Wanted == 0;
    return answer;
}
