// THttpsStandIn: tools/https-stand-in serving a fresh folder over HTTPS on
// 127.0.0.1 for one test; stopped with the object. Clients trust it through
// the certificate file `ca`.
#pragma once

#include "testsupport/VxTempFolder.h"

#include <string>

#include <sys/types.h>

class THttpsStandIn {
public:
    THttpsStandIn();
    ~THttpsStandIn();
    THttpsStandIn(const THttpsStandIn&) = delete;
    THttpsStandIn& operator=(const THttpsStandIn&) = delete;

    VxTempFolder folder;
    int port = 0;
    std::string ca;

    // Serves `body` at the path `name` ("version.txt", "dl/setup.exe").
    std::string Serve(const std::string& name, const std::string& body) const;
    std::string Root() const { return "https://127.0.0.1:" + std::to_string(port); }
    // The request lines the server logged, "GET /path?query" each.
    std::string Requests() const;

private:
    pid_t pid_ = -1;
};
