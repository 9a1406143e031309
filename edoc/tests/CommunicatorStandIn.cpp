// The communicator stand-in of the eDoc tests (see CommunicatorStandIn.h).
#include "CommunicatorStandIn.h"

#include "platform/ui/tests/QtTestApp.h"

#include "edoc/session/TpdgMXEP.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

void EnsureQtApplication()
{
    // One application for the whole executable, whoever asks first.
    EnsureQtApp();
}

std::string TCommunicatorStandIn::Script()
{
    return std::string(VX_SOURCE_DIR) + "/tools/communicator-stand-in/communicator-stand-in.py";
}

TCommunicatorStandIn::TCommunicatorStandIn(const std::string& scenario, bool serve)
{
    scenarioFile = folder.Write("scenario.txt", scenario);
    recordFile = folder.File("record.txt");
    groupsFile = folder.File("groups.txt");
    if (!serve) return;
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::close(out[0]);
        const std::string script = Script();
        ::execl("/usr/bin/python3", "python3", script.c_str(), "--port", "0", "--scenario", scenarioFile.c_str(),
                "--record", recordFile.c_str(), "--groups", groupsFile.c_str(), "--stay", nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    FILE* lines = ::fdopen(out[0], "r");
    char buffer[256];
    if (std::fgets(buffer, sizeof buffer, lines) && std::string(buffer).rfind("port ", 0) == 0)
        port = std::stoi(std::string(buffer).substr(5));
    std::fclose(lines);
}

TCommunicatorStandIn::~TCommunicatorStandIn()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

namespace {

std::vector<std::string> LinesOf(const std::string& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

std::vector<std::string> TCommunicatorStandIn::Received() const { return LinesOf(recordFile); }

std::vector<std::string> TCommunicatorStandIn::OpenGroups() const { return LinesOf(groupsFile); }

void TCommunicatorStandIn::MakeLauncher(const std::string& dir, int launchPort) const
{
    const std::string command = "/usr/bin/python3 '" + Script() + "' --port " + std::to_string(launchPort) +
                                " --scenario '" + scenarioFile + "' --record '" + recordFile + "' --groups '" + groupsFile +
                                "' --make-launcher '" +
                                dir + "' >/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("launcher not made");
}

int TCommunicatorStandIn::FreePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(s);
    return ntohs(address.sin_port);
}

std::unique_ptr<TpdgMXEP> DialogFor(const TCommunicatorStandIn& standIn)
{
    return DialogForPort(standIn.port, standIn.folder.Path());
}

std::unique_ptr<TpdgMXEP> DialogForPort(int port, const std::string& logFolder)
{
    EnsureQtApplication();
    auto dialog = std::make_unique<TpdgMXEP>();
    dialog->UseTEM = true;
    dialog->TemPort = port;
    dialog->PollSliceMs = 1;
    dialog->PollSlices = 1;
    dialog->ConnectRetryPauseMs = 1000;
    dialog->ProgressPauseMs = 0;
    dialog->CurrentJar = "MAIL-XML-26-0-0.jar";
    dialog->UserID = "publisher";
    dialog->UserPassword = "S3cret!";
    dialog->CRID = "1234567";
    dialog->MailerID6 = "123456";
    dialog->PublicationNumber = "000123";
    dialog->CustomerGroupID = "CG0001";
    dialog->CustomerDescription = "Roriravidev Weekly";
    dialog->LogFolder = logFolder + "/";
    dialog->CommandLogFileName = "zPerPasCommands.log";
    dialog->FormShow();
    return dialog;
}

int CountLogLines(const std::vector<std::string>& log, const std::string& text)
{
    int count = 0;
    for (const std::string& line : log) count += line.find(text) != std::string::npos ? 1 : 0;
    return count;
}
