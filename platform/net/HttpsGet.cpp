// HTTPS GET over libcurl (see HttpsGet.h).
#include "platform/net/HttpsGet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace vxnet {

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t Collect(char* data, size_t size, size_t count, void* body)
{
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

int Progress(void* request, curl_off_t total, curl_off_t received, curl_off_t, curl_off_t)
{
    const auto* r = static_cast<const HttpsRequest*>(request);
    if (r->Progress) r->Progress(received, total);
    return r->Cancelled && r->Cancelled() ? 1 : 0;
}

}  // namespace

bool IsHttpsUrl(const std::string& url)
{
    std::string scheme = url.substr(0, 8);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    return scheme == "https://" && url.size() > 8;
}

HttpsResponse HttpsGet(const HttpsRequest& request)
{
    HttpsResponse response;
    if (!IsHttpsUrl(request.Url)) {
        response.Status = kRefused;
        response.Error = "Only https:// addresses are fetched: " + request.Url;
        return response;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        response.Status = kTransportFailure;
        response.Error = "The HTTP library could not start.";
        return response;
    }
    char errorBuffer[CURL_ERROR_SIZE] = "";
    curl_easy_setopt(curl, CURLOPT_URL, request.Url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.CAFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, request.CAFile.c_str());
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, request.TimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 20L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &response.Body);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &request);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);

    const CURLcode result = curl_easy_perform(curl);
    if (result == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        response.Status = static_cast<int>(status);
        curl_off_t length = -1;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
            response.ContentLength = length;
    } else {
        response.Status = kTransportFailure;
        response.Body.clear();
        response.Cancelled = result == CURLE_ABORTED_BY_CALLBACK;
        response.PeerUnverified = result == CURLE_PEER_FAILED_VERIFICATION || result == CURLE_SSL_CACERT_BADFILE;
        response.Error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);
        if (result == CURLE_UNSUPPORTED_PROTOCOL) response.Status = kRefused;
    }
    curl_easy_cleanup(curl);
    return response;
}

}  // namespace vxnet
