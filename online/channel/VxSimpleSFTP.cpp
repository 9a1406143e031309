/*
 * Moves one file between the local disk and RemoteDir over an SFTP session opened on demand.
 * FetchFile and SendFile share Transfer, which connects, copies, retries and stores the boolean
 * result. Host, RemoteDir and the file names must be set beforehand.
 */
#include "online/channel/VxSimpleSFTP.h"

#include "foundation/text/VxStrUtil.h"

TVxSimpleSFTP::~TVxSimpleSFTP()
{
    CloseConnection();
}

void TVxSimpleSFTP::Connect()
{
    CheckArguments();
    vxssh::TSshSettings settings = ClientSettings();
    if (!Client)
        Client = std::make_unique<vxssh::TSshSession>();
    if (Client->IsConnected() || Cancel.GetValue())
        return;
    SetSftpError(0);
    ConnectAttempt = 0;
    // A cancel ends the loop without an exception, so a return from here does not prove there is a
    // connection.
    while (!Client->IsConnected() && !Cancel.GetValue() && ConnectAttempt < kRetryCount) {
        ++ConnectAttempt;
        LogDebug("Open SFTP connection. Attempt " + std::to_string(ConnectAttempt) + ".");
        try {
            Client->Open(settings);
            Client->SetTimeout(CommandTimeout);
        } catch (const std::exception& e) {
            LogError(std::string("Exception opening SFTP connection: ") + e.what());
            SessionLog.push_back("Connection closed. " + Client->DisconnectReason());
            Client->Close();
            if (ConnectAttempt >= kRetryCount)
                throw EVxSSCSimpleSFTPException(e.what());
        }
    }
}

void TVxSimpleSFTP::EnsureConnected()
{
    // A dropped session is discarded first, so Connect starts with a fresh client.
    if (Client && !Client->IsConnected())
        CloseConnection();
    Connect();
}

void TVxSimpleSFTP::Transfer(bool fetch)
{
    const std::string remote = GetRemoteFileName();
    std::string local = GetLocalFileName();
    if (Trim(local).empty())
        local = remote;
    // Only the base name goes to the service: with RemoteDir "/a/b", "C:\out\log.zip" becomes
    // "/a/b/log.zip".
    const std::string remotePath = RemoteDir.GetValue() + "/" + RemoteBaseName(remote);
    const auto progress = [this](int64_t done, int64_t total) { return TransferProgress(done, total); };
    bool transferred = false;
    // Connect has its own three attempts, so a dead host can cost 3 x 3 = 9 opens before the
    // exception leaves.
    for (int attempt = 1; attempt <= kRetryCount && !Cancel.GetValue() && !transferred; ++attempt) {
        const std::string n = std::to_string(attempt);
        if (fetch)
            LogDebug("Fetching \"" + remote + "\" as \"" + local + "\". Attempt " + n + ".");
        else
            LogDebug("Sending file \"" + local + "\" as \"" + remote + "\". Attempt " + n + ".");
        try {
            EnsureConnected();
            // Connect returns quietly when cancelled, perhaps with no open session to copy over.
            if (Cancel.GetValue())
                break;
            if (fetch)
                Client->Download(remotePath, local, progress);
            else
                Client->Upload(local, remotePath, progress);
            transferred = SftpErrorCode() == 0;
        } catch (const std::exception& e) {
            LogError(std::string(fetch ? "Exception fetching file: " : "Exception sending file: ") + e.what());
            if (SftpErrorCode() == 0)
                SetSftpError(-1);
            if (attempt == kRetryCount)
                throw EVxSSCSimpleSFTPException(e.what());
            // Closing makes the next attempt reconnect, and that clears the error code; on a live
            // session Connect returns early and the old -1 would mark a good copy as failed.
            CloseConnection();
        }
    }
    if (!KeepConnected.GetValue())
        CloseConnection();
    StoreBoolean(transferred);
}

void TVxSimpleSFTP::FetchFile()
{
    Transfer(true);
}

void TVxSimpleSFTP::SendFile()
{
    Transfer(false);
}

bool TVxSimpleSFTP::CloseConnection()
{
    if (!Client)
        return true;
    if (Client->IsConnected()) {
        LogDebug("Closing SFTP connection.");
        Client->Close();
    }
    // Read before the reset, which destroys the client.
    const bool closed = !Client->IsConnected();
    Client.reset();
    return closed;
}

void TVxSimpleSFTP::Disconnect()
{
    StoreBoolean(CloseConnection());
}
