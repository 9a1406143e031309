// One SSH connection to the maker's service: the server's host key checked
// against a known-hosts file before anything is sent, public-key login from
// a key file, an interactive shell on a pseudo-terminal, and SFTP transfers
// of whole files with progress and cancel. Thin over libssh; not
// thread-safe: one thread drives a session at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

namespace vxssh {

// Every failure of a session; the text says which step failed and why.
class ESshError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TSshSettings {
    std::string host;
    int port = 22;
    std::string user;
    std::string keyFile;         // the client's private key (owner-only file)
    std::string keyPassphrase;   // may be empty
    std::string knownHostsFile;  // the only hosts trusted
    int timeoutMs = 180000;
};

// The algorithms offered, the same for the shell and the transfers.
extern const char* const kCiphers;
extern const char* const kKeyExchanges;
extern const char* const kMacs;
extern const char* const kHostKeys;

// Checks that `path` is a regular file only its owner may read or write;
// throws ESshError naming the file otherwise.
void CheckOwnerOnlyFile(const std::string& path);

// The name beside `path` that a transfer writes first: its name + `suffix`,
// the name cut so that the whole stays within `nameMax` bytes.
std::string SideName(const std::string& path, const std::string& suffix, std::size_t nameMax);

// Called with bytes done and the total; false asks to stop the transfer.
using TTransferProgress = std::function<bool(int64_t done, int64_t total)>;

class TSshSession {
public:
    TSshSession();
    ~TSshSession();
    TSshSession(const TSshSession&) = delete;
    TSshSession& operator=(const TSshSession&) = delete;

    // Connects, verifies the host key and logs in; throws ESshError.
    void Open(const TSshSettings& settings);
    void Close();
    bool IsConnected() const;
    // The address connected to (empty when not connected).
    std::string PeerAddress() const;
    void SetTimeout(int ms);
    // The server's reason when it closed the connection, else empty.
    std::string DisconnectReason() const;

    // The interactive shell on a pseudo-terminal.
    void OpenShell();
    // Waits at most `waitMs` for shell output; true when some is pending.
    // Throws when the shell has closed.
    bool ShellPending(int waitMs);
    // The pending output of one stream without waiting (may be empty).
    std::string ReadShell(bool standardError);
    void WriteShell(const std::string& text);

    // Whole-file transfers; throw ESshError, also when stopped by `progress`.
    void Upload(const std::string& localFile, const std::string& remotePath, const TTransferProgress& progress);
    void Download(const std::string& remotePath, const std::string& localFile, const TTransferProgress& progress);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vxssh
