// The line client against a one-connection server made by the test.
#include "platform/net/LineClient.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using vxnet::TLineClient;

namespace {

// Listens on a free loopback port; `Serve` answers one connection.
struct LoopbackServer {
    int listener = -1;
    int port = 0;
    std::thread thread;

    // The zeroed address asks for port 0, so the system picks a free one and getsockname reads it
    // back. As listen runs here, a client can connect before the thread reaches accept.
    LoopbackServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 1);
        socklen_t size = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    // The thread accepts on `listener`, so it is joined before the descriptor is closed.
    ~LoopbackServer() {
        if (thread.joinable()) thread.join();
        ::close(listener);
    }
    // Reads `expect` bytes, then writes `reply` and closes.
    void Serve(std::size_t expect, std::string reply, std::string* received) {
        // `expect`, `reply` and the pointer `received` are copied into the thread. The string
        // behind the pointer is filled there, so a test reads it only after a join.
        thread = std::thread([=, this] {
            const int peer = ::accept(listener, nullptr, nullptr);
            std::string got;
            char buffer[256];
            // A single recv may bring just part of the line, so pieces are gathered until `expect`
            // bytes are there or the peer stops sending.
            while (got.size() < expect) {
                const ssize_t n = ::recv(peer, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
            *received = got;
            ::send(peer, reply.data(), reply.size(), 0);
            ::close(peer);
        });
    }
};

}  // namespace

TEST(LineClient, WritesCrLfAndSplitsRepliesIntoLinesUntilThePeerCloses)
{
    LoopbackServer server;
    std::string received;
    // Five characters of "send " and CR LF make the 7 bytes awaited before the reply goes out.
    server.Serve(7, "ACCEPT\r\nsecond\nthird-without-end", &received);
    TLineClient client;
    ASSERT_TRUE(client.Connect(server.port)) << client.Error;
    ASSERT_TRUE(client.WriteLine("send "));
    std::string line;
    ASSERT_TRUE(client.ReadLine(line));
    EXPECT_EQ(line, "ACCEPT");
    ASSERT_TRUE(client.ReadLine(line));
    EXPECT_EQ(line, "second");
    // A text the peer never ended is no line: the close ends the connection.
    EXPECT_FALSE(client.ReadLine(line));
    EXPECT_FALSE(client.Connected());
    EXPECT_FALSE(client.Error.empty());
    // Joining first makes the thread's write to `received` visible here, and the destructor then
    // finds nothing left to join.
    server.thread.join();
    EXPECT_EQ(received, "send \r\n");
}

TEST(LineClient, NothingListeningFailsAtOnceWithTheError)
{
    LoopbackServer server;
    const int port = server.port;
    ::close(server.listener);
    // The destructor closes `listener` again, so it gets a fresh descriptor. This one is never
    // bound, and the old port stays without a listener.
    server.listener = ::socket(AF_INET, SOCK_STREAM, 0);
    TLineClient client;
    EXPECT_FALSE(client.Connect(port));
    EXPECT_FALSE(client.Connected());
    EXPECT_NE(client.Error.find("Socket Error"), std::string::npos);
    EXPECT_FALSE(client.WriteLine("help"));
}
