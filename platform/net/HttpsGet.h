// One HTTPS GET: the reply's status and body, with the peer's certificate
// and host name always verified (against a given CA file, or the system's
// store when none is given). Only https:// addresses are fetched, also
// across redirects; any other address is refused before anything is sent.
// A transfer can be cancelled from another thread through `Cancelled`.
#pragma once

#include <functional>
#include <string>

namespace vxnet {

struct HttpsRequest {
    std::string Url;
    // PEM file of the certificate authorities to trust; empty: the system's.
    std::string CAFile;
    // Asked while the transfer runs; true stops it.
    std::function<bool()> Cancelled;
    long TimeoutSeconds = 60;
    // Told the bytes received so far and the reply's length (0 while unknown).
    std::function<void(long long received, long long total)> Progress = nullptr;
};

// Status codes that are not HTTP's.
constexpr int kTransportFailure = -1;  // no reply: connection, TLS or timeout
constexpr int kRefused = -201;         // not fetched at all (not https://)

struct HttpsResponse {
    int Status = 0;              // the HTTP status, or one of the codes above
    std::string Body;
    std::string Error;           // the failure in words; empty when a reply came
    long long ContentLength = -1; // the reply's Content-Length; -1 when it gave none
    bool Cancelled = false;
    bool PeerUnverified = false; // the server's certificate or name did not verify
};

bool IsHttpsUrl(const std::string& url);

HttpsResponse HttpsGet(const HttpsRequest& request);

}  // namespace vxnet
