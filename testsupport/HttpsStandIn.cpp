// The HTTPS stand-in server of the tests (see HttpsStandIn.h).
#include "testsupport/HttpsStandIn.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

THttpsStandIn::THttpsStandIn()
{
    std::filesystem::create_directories(folder.File("www"));
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const std::string script = std::string(VX_SOURCE_DIR) + "/tools/https-stand-in/https-stand-in.py";
        const std::string www = folder.File("www"), log = folder.File("requests.log");
        ::execl("/usr/bin/python3", "python3", script.c_str(), www.c_str(), "--log", log.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, lines)) {
        std::string line(buffer);
        if (!line.empty() && line.back() == '\n') line.pop_back();
        if (line.rfind("port ", 0) == 0) port = std::stoi(line.substr(5));
        if (line.rfind("ca ", 0) == 0) {
            ca = line.substr(3);
            break;
        }
    }
    std::fclose(lines);
}

THttpsStandIn::~THttpsStandIn()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

std::string THttpsStandIn::Serve(const std::string& name, const std::string& body) const
{
    return folder.Write("www/" + name, body);
}

std::string THttpsStandIn::Requests() const
{
    std::ifstream in(folder.File("requests.log"), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
