/*
 * Splits an address at its first delimiters and joins the parts again, by plain text search with
 * no decoding and no error result. ParseURI narrows the text from the left, first scheme, then
 * user, and leaves the host and port to SplitHostPart. The "://", "@" and ":" between parts are
 * dropped and put back by BuildURI, while path and query keep their leading character. The
 * self-test relies on this symmetry: it parses, rebuilds and compares with the original text.
 */
#include "online/http/VxHttpUtil.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr auto npos = std::string::npos;

// The host part [from, end) with an optional ":port".
void SplitHostPart(const std::string& text, std::size_t from, std::size_t end, TVxURI& uri)
{
    const std::size_t colon = text.find(':', from);
    if (colon != npos && colon < end) {
        uri.Host = text.substr(from, colon - from);
        uri.Port = text.substr(colon + 1, end - colon - 1);
    } else {
        uri.Host = text.substr(from, end - from);
    }
}

bool HasAny(const std::string& text, const char* characters) { return text.find_first_of(characters) != npos; }

bool HasLetter(const std::string& text)
{
    // The unsigned char parameter matters: isalpha is undefined for negative values other than
    // EOF.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

bool PartsAreSound(const TVxURI& uri, const std::string& rebuilt)
{
    return rebuilt == uri.Text && !HasAny(uri.Scheme, ":/@?") && !HasAny(uri.UserInfo, "/@?") &&
           !HasAny(uri.Host, ":/@?") && !HasAny(uri.Port, ":/@?") && !HasLetter(uri.Port) &&
           uri.Path.find('?') == npos && (uri.Path.empty() || uri.Path.find('/') != npos) &&
           (uri.Query.empty() || uri.Query.front() == '?');
}

std::string FailureReport(const TVxURI& uri, const std::string& rebuilt)
{
    return "The URI " + uri.Text + " parsed incorrectly.\nThe re-constituted URI is " + rebuilt +
           "\nand the parsed URI parts are as follows:\n\tscheme: " + uri.Scheme + "\n\tuserinfo: " + uri.UserInfo +
           "\n\thost: " + uri.Host + "\n\tport: " + uri.Port + "\n\tpath: " + uri.Path + "\n\tquery: " + uri.Query;
}

}  // namespace

TVxURI ParseURI(const std::string& text)
{
    TVxURI uri;
    uri.Text = text;
    std::size_t from = 0;
    const std::size_t scheme = text.find("://");
    if (scheme != npos) {
        uri.Scheme = text.substr(0, scheme);
        from = scheme + 3;
    }
    const std::size_t at = text.find('@', from);
    std::size_t slash = text.find('/', from);
    std::size_t query = text.find('?', from);
    if (at != npos && (slash == npos || at < slash) && (query == npos || at < query)) {
        uri.UserInfo = text.substr(from, at - from);
        from = at + 1;
        slash = text.find('/', from);
        query = text.find('?', from);
    }
    if (slash != npos && (query == npos || slash < query)) {
        SplitHostPart(text, from, slash, uri);
        uri.Path = text.substr(slash, query == npos ? npos : query - slash);
        if (query != npos)
            uri.Query = text.substr(query);
    } else if (query != npos) {
        SplitHostPart(text, from, query, uri);
        uri.Query = text.substr(query);
    } else {
        SplitHostPart(text, from, text.size(), uri);
    }
    return uri;
}

std::string BuildURI(const TVxURI& uri)
{
    std::string text;
    // Each dropped delimiter returns only with a part that is not empty, so an address without a
    // scheme or user gains no stray "://" or "@".
    if (!uri.Scheme.empty())
        text += uri.Scheme + "://";
    if (!uri.UserInfo.empty())
        text += uri.UserInfo + "@";
    text += uri.Host;
    if (!uri.Port.empty())
        text += ":" + uri.Port;
    return text + uri.Path + uri.Query;
}

std::vector<std::string> ParseURITests()
{
    const char* schemes[] = {"", "http://"};
    const char* users[] = {"", "user@", "user:secret@"};
    const char* ports[] = {"", ":80"};
    const char* tails[] = {"",       "/",           "/path",         "?query",           "?query@a/b",
                           "?query@a:b/c", "/path?query", "/path/?query@a/b", "/path/?query:a@b/c"};
    std::vector<std::string> failures;
    // Two schemes, three users, two ports and nine tails make 108 addresses. Several tails put
    // "/", "@" or ":" after the "?" to check that the parser does not split there.
    for (const char* scheme : schemes)
        for (const char* user : users)
            for (const char* port : ports)
                for (const char* tail : tails) {
                    const TVxURI uri = ParseURI(std::string(scheme) + user + "www.example.com" + port + tail);
                    const std::string rebuilt = BuildURI(uri);
                    if (!PartsAreSound(uri, rebuilt))
                        failures.push_back(FailureReport(uri, rebuilt));
                }
    return failures;
}
