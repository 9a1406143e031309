// Runs Debian's zint, the independent encoder the bar-code tests compare
// against, and returns the modules of its symbol as rows of '0'/'1'.
#pragma once

#include <cctype>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

// zint symbologies used by the tests.
constexpr int ZintInterleaved2of5 = 3;
constexpr int ZintCode128 = 20;
constexpr int ZintPostnet = 40;
constexpr int ZintFim = 49;
constexpr int ZintPlanet = 82;
constexpr int ZintIntelligentMail = 85;

// Empty on any failure of zint (the caller's expectation then fails).
inline std::vector<std::string> zintRows(int symbology, const std::string& data)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string barcode = std::to_string(symbology);
    std::vector<char*> argv = {const_cast<char*>("zint"), const_cast<char*>("-b"), barcode.data(),
                               const_cast<char*>("--dump"), const_cast<char*>("-d"),
                               const_cast<char*>(data.c_str()), nullptr};
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "zint", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return {};

    // Each line holds hexadecimal digits, four modules each.
    std::vector<std::string> rows;
    std::string row;
    for (char c : text) {
        if (c == '\n') {
            if (!row.empty())
                rows.push_back(row);
            row.clear();
        } else if (std::isxdigit(static_cast<unsigned char>(c))) {
            int v = std::stoi(std::string(1, c), nullptr, 16);
            for (int bit = 3; bit >= 0; --bit)
                row += (v >> bit) & 1 ? '1' : '0';
        }
    }
    if (!row.empty())
        rows.push_back(row);
    return rows;
}

// The modules of a one-row symbol, without the trailing quiet zone.
inline std::string zintModules(int symbology, const std::string& data)
{
    std::vector<std::string> rows = zintRows(symbology, data);
    if (rows.size() != 1)
        return "zint gave " + std::to_string(rows.size()) + " rows";
    std::string row = rows[0];
    row.erase(row.find_last_not_of('0') + 1);
    return row;
}

// zint's Intelligent Mail symbol (ascender, tracker, descender rows; a bar on
// every second module) as the letters A, D, F, T.
inline std::string zintIntelligentMailLetters(const std::string& tracking, const std::string& routing)
{
    std::vector<std::string> rows =
        zintRows(ZintIntelligentMail, routing.empty() ? tracking : tracking + "-" + routing);
    if (rows.size() != 3)
        return {};
    std::string letters;
    for (size_t m = 0; m < rows[1].size(); m += 2) {
        if (rows[1][m] != '1')
            break;
        bool ascender = rows[0][m] == '1';
        bool descender = rows[2][m] == '1';
        letters += ascender && descender ? 'F' : ascender ? 'A' : descender ? 'D' : 'T';
    }
    return letters;
}
