// The Firebird server of a test (see FirebirdServer.h).
#include "testsupport/FirebirdServer.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr const char* kServer = "/usr/sbin/firebird";
constexpr const char* kRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";

int FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

bool Accepts(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port));
    const bool connected = ::connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(s);
    return connected;
}

// Runs a program with the server's environment and waits for it.
int Run(const std::vector<std::string>& args, const std::vector<std::string>& environment)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        for (const std::string& pair : environment) ::putenv(const_cast<char*>(pair.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool TFirebirdServer::Available()
{
    return ::access(kServer, X_OK) == 0 && fs::exists(std::string(kRoot) + "/plugins");
}

TFirebirdServer::TFirebirdServer()
{
    const std::string dir = folder_.Path();
    for (const char* shared : {"plugins", "firebird.msg", "plugins.conf", "lib", "UDF"})
        fs::create_symlink(std::string(kRoot) + "/" + shared, dir + "/" + shared);
    // The character sets are found only through real files in the root's
    // intl folder (links to them are not followed): copies of both.
    fs::create_directories(dir + "/intl");
    fs::copy_file(std::string(kRoot) + "/intl/fbintl.conf", dir + "/intl/fbintl.conf");
    fs::copy_file(std::string(kRoot) + "/intl/libfbintl.so", dir + "/intl/libfbintl.so");
    fs::create_directories(dir + "/lock");
    fs::create_directories(dir + "/tmp");
    port_ = FreePort();
    std::mt19937 random(std::random_device {}());
    password_ = "t" + std::to_string(random() % 1000000000u);
    std::ofstream(dir + "/firebird.conf") << "RemoteServicePort = " << port_ << "\nRemoteBindAddress = 127.0.0.1\n"
                                          << "IpcName = VxTest" << port_ << "\nServerMode = Super\n"
                                          << "TempDirectories = " << dir << "/tmp\n"
                                          << "AuthServer = Srp\nUserManager = Srp\n"
                                          << "SecurityDatabase = " << dir << "/security3.fdb\n";
    std::ofstream(dir + "/databases.conf") << "security.db = " << dir << "/security3.fdb\n{\n\tRemoteAccess = false\n}\n";
    std::ofstream(dir + "/init.sql") << "create database '" << dir << "/security3.fdb';\n"
                                     << "create or alter user SYSDBA password '" << password_ << "' using plugin Srp;\n"
                                     << "commit;\nexit;\n";
    const std::vector<std::string> environment = {"FIREBIRD=" + dir, "FIREBIRD_LOCK=" + dir + "/lock",
                                                  "FIREBIRD_TMP=" + dir + "/tmp"};
    if (Run({"/usr/bin/isql-fb", "-q", "-user", "SYSDBA", "-i", dir + "/init.sql"}, environment) != 0)
        throw std::runtime_error("the server's security database could not be made");

    pid_ = ::fork();
    if (pid_ == 0) {
        for (const std::string& pair : environment) ::putenv(const_cast<char*>(pair.c_str()));
        ::execl(kServer, kServer, nullptr);
        ::_exit(127);
    }
    for (int tries = 0; tries < 100 && !Accepts(port_); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Accepts(port_)) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        throw std::runtime_error("the Firebird server did not start on port " + std::to_string(port_));
    }
}

TFirebirdServer::~TFirebirdServer()
{
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    for (int tries = 0; tries < 50; ++tries) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

std::string TFirebirdServer::Name(const std::string& file) const
{
    return "127.0.0.1/" + std::to_string(port_) + ":" + file;
}
