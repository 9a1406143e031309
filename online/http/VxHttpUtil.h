// Addresses: ParseURI takes an address apart into its seven parts and
// BuildURI puts the parts together again; ParseURITests checks the parser
// on every combination of scheme, user, port and tail the program meets.
//
//   TVxURI uri = ParseURI("http://user@host:80/path?query");
//   uri.Host == "host"; uri.Query == "?query"; BuildURI(uri) == uri.Text
#pragma once

#include <string>
#include <vector>

struct TVxURI {
    std::string Text;      // the whole address as passed
    std::string Scheme;
    std::string UserInfo;
    std::string Host;
    std::string Port;
    std::string Path;      // begins with "/" when present
    std::string Query;     // begins with "?" when present
};

TVxURI ParseURI(const std::string& text);
std::string BuildURI(const TVxURI& uri);

// The parser's self-test: one report per address that parsed incorrectly
// (none when all are right).
std::vector<std::string> ParseURITests();
