// The line client (see LineClient.h) over POSIX sockets.
#include "platform/net/LineClient.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vxnet {

namespace {
constexpr int kPumpMs = 50;
}

TLineClient::~TLineClient()
{
    Disconnect();
}

bool TLineClient::Connect(int port)
{
    Disconnect();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        Error = std::strerror(errno);
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Error = "Socket Error # " + std::to_string(errno) + " " + std::strerror(errno);
        Disconnect();
        return false;
    }
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Error.clear();
    return true;
}

void TLineClient::Disconnect()
{
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    buffer_.clear();
}

std::string OneLine(std::string text)
{
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

bool TLineClient::WriteLine(const std::string& line)
{
    if (fd_ < 0) {
        Error = "Not connected.";
        return false;
    }
    const std::string data = OneLine(line) + "\r\n";
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::send(fd_, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Error = std::string("Write failed: ") + std::strerror(errno);
            Disconnect();
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool TLineClient::WaitReadable()
{
    for (;;) {
        pollfd entry{fd_, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPumpMs);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
        if (Pump) Pump();
        if (fd_ < 0) return false;
    }
}

bool TLineClient::ReadLine(std::string& line)
{
    line.clear();
    for (;;) {
        const std::size_t end = buffer_.find('\n');
        if (end != std::string::npos) {
            line = buffer_.substr(0, end);
            buffer_.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        if (fd_ < 0 || !WaitReadable()) {
            Error = "Connection Closed Gracefully.";
            Disconnect();
            return false;
        }
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            Error = n == 0 ? "Connection Closed Gracefully." : std::string("Read failed: ") + std::strerror(errno);
            Disconnect();
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

}  // namespace vxnet
