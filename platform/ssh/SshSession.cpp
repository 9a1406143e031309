#include "platform/ssh/SshSession.h"

#include "platform/os/StagedOutput.h"

#include <libssh/libssh.h>
#include <libssh/sftp.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

namespace vxssh {

const char* const kCiphers = "aes128-ctr,aes192-ctr,aes256-ctr";
const char* const kKeyExchanges =
    "curve25519-sha256,curve25519-sha256@libssh.org,diffie-hellman-group-exchange-sha256,"
    "diffie-hellman-group14-sha1";
const char* const kMacs = "hmac-sha2-256,hmac-sha1";
const char* const kHostKeys = "ssh-ed25519,ecdsa-sha2-nistp256,rsa-sha2-256,ssh-rsa";

namespace {

constexpr size_t kChunk = 32768;
// Read or write requests a transfer keeps under way.
constexpr size_t kRequestsAhead = 32;

std::string SessionError(ssh_session session)
{
    return ssh_get_error(session);
}

void SetOption(ssh_session session, ssh_options_e option, const void* value, const char* what)
{
    if (ssh_options_set(session, option, value) != SSH_OK)
        throw ESshError(std::string("Cannot set the SSH ") + what + ": " + SessionError(session));
}

// A file descriptor closed on every way out.
class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release()
    {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

struct SftpDeleter {
    void operator()(sftp_session s) const { sftp_free(s); }
};
struct SftpFileDeleter {
    void operator()(sftp_file f) const { sftp_close(f); }
};
using SftpPtr = std::unique_ptr<sftp_session_struct, SftpDeleter>;
using SftpFilePtr = std::unique_ptr<sftp_file_struct, SftpFileDeleter>;

// One download: the file's known size is asked for in kRequestsAhead requests
// at a time (a request per round trip would leave the link idle), each
// answer written at its own offset; what a short answer left out, and
// anything past the size asked for, is read one request at a time after.
class TDownload {
public:
    TDownload(ssh_session session, sftp_file remote, int local, const std::string& remotePath,
              const std::string& localFile, const TTransferProgress& progress, int64_t total)
        : session_(session), remote_(remote), local_(local), remotePath_(remotePath), localFile_(localFile),
          progress_(progress), total_(total), buffer_(kChunk)
    {
    }

    void Run()
    {
        ReadAhead();
        for (const auto& [offset, length] : gaps_)
            ReadSerially(offset, offset + length);
        ReadSerially(std::max<int64_t>(end_, 0), -1);
    }

private:
    struct TRequest {
        uint32_t id;
        int64_t offset;
        uint32_t length;
    };

    void ReadAhead()
    {
        std::deque<TRequest> pending;
        int64_t next = 0;
        bool atEnd = false;
        while (!atEnd || !pending.empty()) {
            while (!atEnd && pending.size() < kRequestsAhead && next < total_) {
                const uint32_t length = uint32_t(std::min<int64_t>(kChunk, total_ - next));
                // libssh moves the file's offset back after a short answer:
                // each request names its offset itself.
                if (sftp_seek64(remote_, uint64_t(next)) != 0)
                    Fail();
                const int id = sftp_async_read_begin(remote_, length);
                if (id < 0)
                    Fail();
                pending.push_back({uint32_t(id), next, length});
                next += length;
            }
            if (pending.empty())
                break;
            const TRequest request = pending.front();
            pending.pop_front();
            int n = sftp_async_read(remote_, buffer_.data(), request.length, request.id);
            if (n == SSH_EOF)
                n = 0;
            if (n < 0)
                Fail();
            if (n == 0) {
                // The file ended early: what was asked for beyond is not there.
                atEnd = true;
                end_ = std::min(end_ < 0 ? request.offset : end_, request.offset);
                continue;
            }
            Write(request.offset, n);
            if (uint32_t(n) < request.length)
                gaps_.emplace_back(request.offset + n, request.length - uint32_t(n));
        }
        if (end_ < 0)
            end_ = next;
    }

    // Reads [from, to) (to -1: up to the end of the file) request by request.
    void ReadSerially(int64_t from, int64_t to)
    {
        if (sftp_seek64(remote_, uint64_t(from)) != 0)
            Fail();
        int64_t offset = from;
        while (to < 0 || offset < to) {
            const size_t length = to < 0 ? kChunk : size_t(std::min<int64_t>(kChunk, to - offset));
            const ssize_t n = sftp_read(remote_, buffer_.data(), length);
            if (n < 0)
                Fail();
            if (n == 0)
                break;
            Write(offset, n);
            offset += n;
        }
    }

    void Write(int64_t offset, ssize_t n)
    {
        if (::pwrite(local_, buffer_.data(), size_t(n), off_t(offset)) != n)
            throw ESshError("Cannot write " + localFile_ + ".");
        done_ += n;
        if (progress_ && !progress_(done_, std::max(total_, done_)))
            throw ESshError("The transfer was cancelled.");
    }

    [[noreturn]] void Fail() const
    {
        throw ESshError("Reading " + remotePath_ + " from the server failed: " + SessionError(session_));
    }

    ssh_session session_;
    sftp_file remote_;
    int local_;
    const std::string& remotePath_;
    const std::string& localFile_;
    const TTransferProgress& progress_;
    int64_t total_;
    std::vector<char> buffer_;
    std::vector<std::pair<int64_t, uint32_t>> gaps_;
    int64_t end_ = -1;  // where the file ended while reading ahead
    int64_t done_ = 0;
};

// Requests written straight onto an SFTP session's channel, and their
// status answers read from it, for what libssh does not send by itself:
// several writes under way at once, and the server's extensions. Ids come
// from the session's own counter, and every answer owed is read before
// libssh uses the channel again, so it finds the channel as it left it.
class TSftpWire {
public:
    TSftpWire(ssh_session session, sftp_session sftp, std::string failure)
        : session_(session), sftp_(sftp), failure_(std::move(failure))
    {
    }

    struct TStatus {
        uint32_t id = 0, code = 0;
        std::string message;
    };

    uint32_t NextId() { return ++sftp_->id_counter; }

    // A request's room: length, type and id, the rest appended by the caller.
    static std::vector<uint8_t> Packet(uint8_t type, uint32_t id)
    {
        std::vector<uint8_t> packet(9);
        packet[4] = type;
        Put32(&packet[5], id);
        return packet;
    }
    static void AppendString(std::vector<uint8_t>& packet, const std::string& text)
    {
        const std::size_t at = packet.size();
        packet.resize(at + 4 + text.size());
        Put32(&packet[at], uint32_t(text.size()));
        std::copy(text.begin(), text.end(), packet.begin() + std::ptrdiff_t(at + 4));
    }

    void Send(std::vector<uint8_t>& packet) { Send(packet.data(), packet.size()); }
    void Send(uint8_t* packet, std::size_t size)
    {
        Put32(packet, uint32_t(size - 4));
        if (ssh_channel_write(sftp_->channel, packet, uint32_t(size)) != int(size))
            Fail();
    }

    // Reads one status answer.
    TStatus ReadStatus()
    {
        uint8_t head[4];
        ReadExactly(head, 4);
        const uint32_t length = Get32(head);
        if (length < 9 || length > 256 * 1024)
            Fail("a malformed answer");
        std::vector<uint8_t> body(length);
        ReadExactly(body.data(), length);
        if (body[0] != SSH_FXP_STATUS)
            Fail("an answer to no request");
        TStatus status;
        status.id = Get32(&body[1]);
        status.code = Get32(&body[5]);
        if (length >= 13) {
            const uint32_t textLength = Get32(&body[9]);
            if (textLength <= length - 13)
                status.message.assign(reinterpret_cast<const char*>(&body[13]), textLength);
        }
        return status;
    }

    [[noreturn]] void Fail(const char* what = nullptr) const
    {
        throw ESshError(failure_ + (what ? std::string("the server sent ") + what : SessionError(session_)));
    }

    static uint8_t* Put32(uint8_t* p, uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            *p++ = uint8_t(value >> shift);
        return p;
    }
    static uint32_t Get32(const uint8_t* p)
    {
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

private:
    void ReadExactly(uint8_t* data, size_t length)
    {
        size_t got = 0;
        while (got < length) {
            const int n = ssh_channel_read(sftp_->channel, data + got, uint32_t(length - got), 0);
            if (n <= 0)
                Fail(n == 0 ? "no answer" : nullptr);
            got += size_t(n);
        }
    }

    ssh_session session_;
    sftp_session sftp_;
    std::string failure_;
};

// One upload: write requests go kRequestsAhead at a time and their answers
// are read as they come (sftp_write waits for each answer, which leaves the
// link idle a round trip per request).
class TUpload {
public:
    TUpload(ssh_session session, sftp_file remote, int local, const std::string& remotePath,
            const std::string& localFile, const TTransferProgress& progress, int64_t total)
        : wire_(session, remote->sftp, "Writing " + remotePath + " on the server failed: "), remote_(remote),
          local_(local), remotePath_(remotePath), localFile_(localFile), progress_(progress), total_(total)
    {
    }

    void Run()
    {
        try {
            Send();
        } catch (...) {
            Drain();
            throw;
        }
    }

private:
    void Send()
    {
        int64_t offset = 0;
        bool atEnd = false;
        while (!atEnd || !pending_.empty()) {
            while (!atEnd && pending_.size() < kRequestsAhead) {
                const size_t n = ReadChunk();
                if (n == 0) {
                    atEnd = true;
                    break;
                }
                pending_.emplace_back(SendWrite(offset, n), n);
                offset += int64_t(n);
            }
            if (pending_.empty())
                break;
            done_ += int64_t(Answer());
            if (progress_ && !progress_(done_, std::max(total_, done_)))
                throw ESshError("The transfer was cancelled.");
        }
    }

    // The next piece of the local file behind the request's header room.
    size_t ReadChunk()
    {
        const size_t header = kHeader + ssh_string_len(remote_->handle);
        packet_.resize(header + kChunk);
        size_t n = 0;
        while (n < kChunk) {
            const ssize_t got = ::read(local_, packet_.data() + header + n, kChunk - n);
            if (got < 0)
                throw ESshError("Cannot read " + localFile_ + ".");
            if (got == 0)
                break;
            n += size_t(got);
        }
        packet_.resize(header + n);
        return n;
    }

    // SSH_FXP_WRITE: length, type, id, handle, offset, data.
    uint32_t SendWrite(int64_t offset, size_t n)
    {
        const uint32_t id = wire_.NextId();
        const size_t handleLength = ssh_string_len(remote_->handle);
        uint8_t* p = packet_.data() + 4;
        *p++ = SSH_FXP_WRITE;
        p = TSftpWire::Put32(p, id);
        p = TSftpWire::Put32(p, uint32_t(handleLength));
        p = std::copy_n(static_cast<const uint8_t*>(ssh_string_data(remote_->handle)), handleLength, p);
        p = TSftpWire::Put32(p, uint32_t(uint64_t(offset) >> 32));
        p = TSftpWire::Put32(p, uint32_t(uint64_t(offset)));
        TSftpWire::Put32(p, uint32_t(n));
        wire_.Send(packet_.data(), packet_.size());
        return id;
    }

    // Reads one answer; gives the length of the write it answers.
    size_t Answer()
    {
        const TSftpWire::TStatus status = wire_.ReadStatus();
        const auto request =
            std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p.first == status.id; });
        if (request == pending_.end())
            wire_.Fail("an answer to no request");
        const size_t n = request->second;
        pending_.erase(request);
        if (status.code != 0)
            throw ESshError("Writing " + remotePath_ + " on the server failed: " +
                            (status.message.empty() ? "status " + std::to_string(status.code) : status.message));
        return n;
    }

    // Reads the answers still owed, so the file can be closed and removed;
    // a refused write is read past, a channel that fails is given up.
    void Drain() noexcept
    {
        while (!pending_.empty()) {
            const size_t owed = pending_.size();
            try {
                Answer();
            } catch (...) {
                if (pending_.size() == owed)
                    return;
            }
        }
    }

    // length, type, id, handle length; the offset and data length after the handle.
    static constexpr size_t kHeader = 4 + 1 + 4 + 4 + 8 + 4;

    TSftpWire wire_;
    sftp_file remote_;
    int local_;
    const std::string& remotePath_;
    const std::string& localFile_;
    const TTransferProgress& progress_;
    int64_t total_;
    std::vector<uint8_t> packet_;
    std::deque<std::pair<uint32_t, size_t>> pending_;  // request ids and their lengths
    int64_t done_ = 0;
};

// The longest file name a folder takes, on the server (its statvfs
// extension) or here; 255 when it does not say.
constexpr std::size_t kCommonNameMax = 255;

std::size_t ServerNameMax(sftp_session sftp, const std::string& folder)
{
    if (sftp_extension_supported(sftp, "statvfs@openssh.com", "2") != 1)
        return kCommonNameMax;
    sftp_statvfs_t info = sftp_statvfs(sftp, folder.c_str());
    if (!info)
        return kCommonNameMax;
    const std::size_t nameMax = info->f_namemax > 0 ? std::size_t(info->f_namemax) : kCommonNameMax;
    sftp_statvfs_free(info);
    return nameMax;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

std::string SideName(const std::string& path, const std::string& suffix, std::size_t nameMax)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    if (name.size() + suffix.size() > nameMax)
        name.resize(nameMax > suffix.size() ? nameMax - suffix.size() : 0);
    return path.substr(0, nameStart) + name + suffix;
}

namespace {

// POSIX rename through the server's extension: the new copy takes the name
// in one step, over an earlier one. False when the server refused it.
bool PosixRename(ssh_session session, sftp_session sftp, const std::string& from, const std::string& to)
{
    TSftpWire wire(session, sftp, "Naming " + to + " on the server failed: ");
    const uint32_t id = wire.NextId();
    std::vector<uint8_t> packet = TSftpWire::Packet(SSH_FXP_EXTENDED, id);
    TSftpWire::AppendString(packet, "posix-rename@openssh.com");
    TSftpWire::AppendString(packet, from);
    TSftpWire::AppendString(packet, to);
    wire.Send(packet);
    const TSftpWire::TStatus status = wire.ReadStatus();
    if (status.id != id)
        wire.Fail("an answer to no request");
    return status.code == SSH_FX_OK;
}

// The whole new copy takes the target's name: in one step where the server
// renames over a file (its POSIX rename); elsewhere the earlier copy steps
// aside first and comes back when the new one cannot take its place.
void ReplaceWith(ssh_session session, sftp_session sftp, const std::string& part, const std::string& target,
                 std::size_t nameMax)
{
    if (sftp_extension_supported(sftp, "posix-rename@openssh.com", "1") == 1 &&
        PosixRename(session, sftp, part, target))
        return;
    // Version 3 servers rename only to a free name.
    if (sftp_rename(sftp, part.c_str(), target.c_str()) == SSH_OK)
        return;
    const std::string aside = SideName(target, ".old", nameMax);
    sftp_unlink(sftp, aside.c_str());
    if (sftp_rename(sftp, target.c_str(), aside.c_str()) != SSH_OK)
        throw ESshError("Cannot name " + target + " on the server: " + SessionError(session));
    if (sftp_rename(sftp, part.c_str(), target.c_str()) != SSH_OK) {
        const std::string error = SessionError(session);
        sftp_rename(sftp, aside.c_str(), target.c_str());
        throw ESshError("Cannot name " + target + " on the server: " + error);
    }
    sftp_unlink(sftp, aside.c_str());
}

}  // namespace

void CheckOwnerOnlyFile(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        throw ESshError("The key file " + path + " cannot be read.");
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        throw ESshError("The key file " + path + " may be read by others than its owner.");
}

struct TSshSession::Impl {
    ssh_session session = nullptr;
    ssh_channel shell = nullptr;
    std::string address;

    ~Impl() { Free(); }
    void Free()
    {
        if (shell) {
            ssh_channel_free(shell);
            shell = nullptr;
        }
        if (session) {
            if (ssh_is_connected(session))
                ssh_disconnect(session);
            ssh_free(session);
            session = nullptr;
        }
        address.clear();
    }
    void Require() const
    {
        if (!session || !ssh_is_connected(session))
            throw ESshError("The SSH connection is not open.");
    }
    void VerifyHost(const std::string& knownHosts)
    {
        switch (ssh_session_is_known_server(session)) {
        case SSH_KNOWN_HOSTS_OK:
            return;
        case SSH_KNOWN_HOSTS_CHANGED:
        case SSH_KNOWN_HOSTS_OTHER:
            throw ESshError("The server's host key has changed: the connection was refused.");
        case SSH_KNOWN_HOSTS_NOT_FOUND:
        case SSH_KNOWN_HOSTS_UNKNOWN:
            if (::access(knownHosts.c_str(), R_OK) != 0)
                throw ESshError("The known-hosts file " + knownHosts +
                                " cannot be read: the server cannot be verified and the connection was refused.");
            throw ESshError("The server's host key is not in " + knownHosts + ": the connection was refused.");
        default:
            throw ESshError("The server's host key could not be checked: " + SessionError(session));
        }
    }
    SftpPtr OpenSftp()
    {
        Require();
        SftpPtr sftp(sftp_new(session));
        if (!sftp || sftp_init(sftp.get()) != SSH_OK)
            throw ESshError("Cannot start SFTP: " + SessionError(session));
        return sftp;
    }
};

TSshSession::TSshSession() : impl_(std::make_unique<Impl>()) {}
TSshSession::~TSshSession() = default;

void TSshSession::Open(const TSshSettings& s)
{
    Close();
    if (s.knownHostsFile.empty())
        throw ESshError("No known-hosts file is configured: the server cannot be verified.");
    if (s.keyFile.empty())
        throw ESshError("No client key file is configured.");
    CheckOwnerOnlyFile(s.keyFile);

    impl_->session = ssh_new();
    ssh_session session = impl_->session;
    if (!session)
        throw ESshError("Cannot create an SSH session.");
    int no = 0;
    long timeoutUs = long(s.timeoutMs > 0 ? s.timeoutMs : 0) * 1000L;
    long seconds = timeoutUs / 1000000L, micro = timeoutUs % 1000000L;
    unsigned int port = unsigned(s.port);
    SetOption(session, SSH_OPTIONS_PROCESS_CONFIG, &no, "configuration switch");
    SetOption(session, SSH_OPTIONS_HOST, s.host.c_str(), "host");
    SetOption(session, SSH_OPTIONS_PORT, &port, "port");
    SetOption(session, SSH_OPTIONS_USER, s.user.c_str(), "user");
    SetOption(session, SSH_OPTIONS_KNOWNHOSTS, s.knownHostsFile.c_str(), "known-hosts file");
    SetOption(session, SSH_OPTIONS_GLOBAL_KNOWNHOSTS, s.knownHostsFile.c_str(), "known-hosts file");
    // Strict: a host missing from the file must read as unknown, not as trusted.
    int yes = 1;
    SetOption(session, SSH_OPTIONS_STRICTHOSTKEYCHECK, &yes, "host key check");
    // Without it every small write (an SFTP request) waits on the peer's
    // delayed acknowledgement: uploads crawl.
    int yesNoDelay = 1;
    SetOption(session, SSH_OPTIONS_NODELAY, &yesNoDelay, "no-delay switch");
    SetOption(session, SSH_OPTIONS_TIMEOUT, &seconds, "time-out");
    SetOption(session, SSH_OPTIONS_TIMEOUT_USEC, &micro, "time-out");
    SetOption(session, SSH_OPTIONS_CIPHERS_C_S, kCiphers, "ciphers");
    SetOption(session, SSH_OPTIONS_CIPHERS_S_C, kCiphers, "ciphers");
    SetOption(session, SSH_OPTIONS_KEY_EXCHANGE, kKeyExchanges, "key exchange");
    SetOption(session, SSH_OPTIONS_HMAC_C_S, kMacs, "MACs");
    SetOption(session, SSH_OPTIONS_HMAC_S_C, kMacs, "MACs");
    SetOption(session, SSH_OPTIONS_HOSTKEYS, kHostKeys, "host-key algorithms");
    SetOption(session, SSH_OPTIONS_PUBLICKEY_ACCEPTED_TYPES, kHostKeys, "key types");

    if (int rc = ssh_connect(session); rc != SSH_OK) {
        std::string error = "Cannot connect to " + s.host + ":" + std::to_string(s.port) + ": " + SessionError(session) +
                            " (" + std::to_string(rc) + ")";
        Close();
        throw ESshError(error);
    }
    try {
        impl_->VerifyHost(s.knownHostsFile);
        ssh_key key = nullptr;
        if (ssh_pki_import_privkey_file(s.keyFile.c_str(), s.keyPassphrase.empty() ? nullptr : s.keyPassphrase.c_str(),
                                        nullptr, nullptr, &key) != SSH_OK)
            throw ESshError("The key file " + s.keyFile + " cannot be read with the configured pass phrase.");
        int auth = ssh_userauth_publickey(session, nullptr, key);
        ssh_key_free(key);
        if (auth != SSH_AUTH_SUCCESS)
            throw ESshError("The server refused the client key for " + s.user + ".");
    } catch (...) {
        Close();
        throw;
    }
    impl_->address = s.host;
}

void TSshSession::Close()
{
    impl_->Free();
}

bool TSshSession::IsConnected() const
{
    return impl_->session && ssh_is_connected(impl_->session);
}

std::string TSshSession::PeerAddress() const
{
    return IsConnected() ? impl_->address : std::string();
}

void TSshSession::SetTimeout(int ms)
{
    if (!impl_->session)
        return;
    long timeoutUs = long(ms > 0 ? ms : 0) * 1000L;
    long seconds = timeoutUs / 1000000L, micro = timeoutUs % 1000000L;
    ssh_options_set(impl_->session, SSH_OPTIONS_TIMEOUT, &seconds);
    ssh_options_set(impl_->session, SSH_OPTIONS_TIMEOUT_USEC, &micro);
}

std::string TSshSession::DisconnectReason() const
{
    if (!impl_->session)
        return {};
    const char* message = ssh_get_disconnect_message(impl_->session);
    return message ? message : "";
}

void TSshSession::OpenShell()
{
    impl_->Require();
    ssh_channel channel = ssh_channel_new(impl_->session);
    if (!channel)
        throw ESshError("Cannot open an SSH channel: " + SessionError(impl_->session));
    if (ssh_channel_open_session(channel) != SSH_OK || ssh_channel_request_pty_size(channel, "dumb", 200, 50) != SSH_OK ||
        ssh_channel_request_shell(channel) != SSH_OK) {
        std::string error = "Cannot start the remote shell: " + SessionError(impl_->session);
        ssh_channel_free(channel);
        throw ESshError(error);
    }
    impl_->shell = channel;
}

bool TSshSession::ShellPending(int waitMs)
{
    if (!impl_->shell)
        throw ESshError("The remote shell is not open.");
    for (int standardError = 0; standardError < 2; ++standardError) {
        int n = ssh_channel_poll_timeout(impl_->shell, standardError ? 0 : waitMs, standardError);
        if (n == SSH_ERROR)
            throw ESshError("The remote shell failed: " + SessionError(impl_->session));
        if (n > 0)
            return true;
    }
    if (ssh_channel_is_eof(impl_->shell) || ssh_channel_is_closed(impl_->shell))
        throw ESshError("The remote shell closed.");
    return false;
}

std::string TSshSession::ReadShell(bool standardError)
{
    if (!impl_->shell)
        throw ESshError("The remote shell is not open.");
    std::string text;
    char buffer[4096];
    for (;;) {
        int n = ssh_channel_read_nonblocking(impl_->shell, buffer, sizeof buffer, standardError ? 1 : 0);
        if (n == SSH_ERROR)
            throw ESshError("Reading from the remote shell failed: " + SessionError(impl_->session));
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    return text;
}

void TSshSession::WriteShell(const std::string& text)
{
    if (!impl_->shell)
        throw ESshError("The remote shell is not open.");
    size_t done = 0;
    while (done < text.size()) {
        int n = ssh_channel_write(impl_->shell, text.data() + done, uint32_t(text.size() - done));
        if (n == SSH_ERROR)
            throw ESshError("Writing to the remote shell failed: " + SessionError(impl_->session));
        done += size_t(n);
    }
}

void TSshSession::Upload(const std::string& localFile, const std::string& remotePath, const TTransferProgress& progress)
{
    FileHandle local(::open(localFile.c_str(), O_RDONLY | O_CLOEXEC));
    if (local.get() < 0)
        throw ESshError("Cannot open " + localFile + ".");
    struct stat st {};
    ::fstat(local.get(), &st);
    const int64_t total = st.st_size;
    SftpPtr sftp = impl_->OpenSftp();
    // Written beside the target (under a name the server's folder takes)
    // and put in its place when whole, so a refused or stopped transfer
    // leaves no half file under the target's name, and an earlier copy stays.
    const std::size_t nameMax = ServerNameMax(sftp.get(), FolderOf(remotePath));
    const std::string part = SideName(remotePath, ".part", nameMax);
    SftpFilePtr remote(sftp_open(sftp.get(), part.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600));
    if (!remote)
        throw ESshError("Cannot create " + remotePath + " on the server: " + SessionError(impl_->session));
    try {
        TUpload {impl_->session, remote.get(), local.get(), remotePath, localFile, progress, total}.Run();
        // A write the server failed late is told by the close.
        if (sftp_close(remote.release()) != SSH_OK)
            throw ESshError("Writing " + remotePath + " on the server failed: " + SessionError(impl_->session));
        ReplaceWith(impl_->session, sftp.get(), part, remotePath, nameMax);
    } catch (...) {
        remote.reset();
        sftp_unlink(sftp.get(), part.c_str());
        throw;
    }
}

void TSshSession::Download(const std::string& remotePath, const std::string& localFile, const TTransferProgress& progress)
{
    SftpPtr sftp = impl_->OpenSftp();
    SftpFilePtr remote(sftp_open(sftp.get(), remotePath.c_str(), O_RDONLY, 0));
    if (!remote)
        throw ESshError("Cannot open " + remotePath + " on the server: " + SessionError(impl_->session));
    int64_t total = 0;
    if (sftp_attributes attributes = sftp_fstat(remote.get())) {
        total = int64_t(attributes->size);
        sftp_attributes_free(attributes);
    }
    // Written beside the target and put in place whole, so a stopped
    // transfer leaves the file that was there.
    try {
        vxos::StagedOutput local(localFile, vxos::StagedOutput::Access::Private);
        TDownload download {impl_->session, remote.get(), local.Descriptor(), remotePath, localFile, progress, total};
        download.Run();
        local.Commit();
    } catch (const ESshError&) {
        throw;
    } catch (const std::exception& e) {
        throw ESshError(e.what());
    }
}

}  // namespace vxssh
