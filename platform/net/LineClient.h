// TLineClient: one TCP connection to a local peer that speaks in lines of
// 8-bit text ended by CR LF, one reply line per command. Only 127.0.0.1 is
// reached. While a connect or a read waits, `Pump` is called about every
// 50 ms, so the caller's window keeps repainting and its buttons work.
#pragma once

#include <functional>
#include <string>

namespace vxnet {

// `text` with every CR and LF made a blank.
std::string OneLine(std::string text);

class TLineClient {
public:
    TLineClient() = default;
    ~TLineClient();
    TLineClient(const TLineClient&) = delete;
    TLineClient& operator=(const TLineClient&) = delete;

    // Called while waiting; may be empty.
    std::function<void()> Pump;

    // Connects to 127.0.0.1:port; false with `Error` set when nothing answers.
    bool Connect(int port);
    void Disconnect();
    bool Connected() const { return fd_ >= 0; }

    // Writes `line` + CR LF. A CR or LF inside `line` goes as a blank: one
    // line written is one line the peer reads, whatever a value held.
    // False (and disconnected) when the peer is gone.
    bool WriteLine(const std::string& line);
    // Reads one line without its terminator (a lone LF ends a line too).
    // False (and disconnected) when the peer closed or the read failed.
    bool ReadLine(std::string& line);

    // The last failure in words.
    std::string Error;

private:
    bool WaitReadable();
    int fd_ = -1;
    std::string buffer_;
};

}  // namespace vxnet
