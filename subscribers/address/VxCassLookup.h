// The web CASS lookup: the address of one request, the reading of the
// service's XML reply and its application to the subscriber row.
//
// The lookup goes to Machine.Services.CassURL (the service's root, which
// must begin with https://) + "/cass.py?line1=..."; the reply is used only
// when its return code is "31" and its status at least 1900.
#pragma once

#include <functional>
#include <string>

class TPVxStatusDialog;
class TVxFBDataSet;
class TVxIncountyCheck;

// The URL of a lookup for the five address texts (each trimmed and
// URL-encoded); the service root without its trailing "/".
std::string CassLookupUrl(const std::string& serviceRoot, const std::string& addr1, const std::string& addr2,
                          const std::string& city, const std::string& state, const std::string& zip);

// What a reply says, read from its XML part.
struct TCassReply {
    bool HasXml = false;
    std::string retcc, dadl1, abrstreet, dadl3, dctys, abcty, dstas, zip, dp, dpc, carr_rt, ws, elot_num, elot_code,
        county, status, status_date;
    // Return code 31 and a status of at least 1900.
    bool Usable() const;
};

// The XML part of a reply is from the first "<?xml" through the first
// "</address>" after it. The reply is parsed without the network and
// without entity expansion.
TCassReply ParseCassReply(const std::string& reply);

// The text of the one node the path selects, when its name is the path's
// last step and it has content; otherwise empty.
std::string XPathText(void* xpathContext, const std::string& path);

// The address texts a usable reply gives, fitted to the row's widths.
struct TCassAddress {
    std::string Addr1, Addr2, City, State, Zip;
};
TCassAddress CassAddressOf(const TCassReply& reply);

// Writes the postal data of a usable reply (the address texts given, as
// the edits hold them) into the row under the prefix; the row is left in
// edit state for the caller to post.
void ApplyCassReply(TVxFBDataSet& dataSet, const std::string& prefix, const TCassReply& reply,
                    const TCassAddress& address, TVxIncountyCheck* incounty);

// The outcome of a transfer, as the HTTP thread reports it.
struct TCassTransfer {
    bool Cancelled = false;
    bool Failed = false;
    int Status = 0;
    bool PeerUnverified = false;
    std::string Error;
    std::string Response;
};
// Starts one GET of `url` with the progress dialog; `done` runs on the main
// thread when it ends. The program installs the online services' HTTP
// thread here at start-up.
using TCassFetcher = std::function<void(const std::string& url, const std::string& caFile, TPVxStatusDialog* dialog,
                                        std::function<void(const TCassTransfer&)> done)>;
void SetCassFetcher(TCassFetcher fetcher);
const TCassFetcher& CassFetcher();
