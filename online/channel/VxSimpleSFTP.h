// File transfers into and out of the shell's working folder on the service,
// over their own connection to the host the shell connection reached.
#pragma once

#include "online/channel/VxSimpleSC.h"

#include <memory>

class TVxSimpleSFTP : public TVxSimpleSC {
public:
    TVxSimpleSFTP() = default;
    ~TVxSimpleSFTP() override;

    void SetHost(const std::string& host) { Host.SetValue(host); }
    void SetRemoteDir(const std::string& folder) { RemoteDir.SetValue(folder); }
    void Connect();
    // Boolean result: transferred.
    void FetchFile();
    void SendFile();
    void Disconnect();

private:
    bool CloseConnection();
    void EnsureConnected();
    void Transfer(bool fetch);

    std::unique_ptr<vxssh::TSshSession> Client;
};
