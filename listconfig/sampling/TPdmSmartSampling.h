// TPdmSmartSampling: the list's smart sampling table (one row per ZIP code
// and one per carrier route of it, with active subscribers, possible sample
// addresses and USPS deliveries) in its own transaction, with the view the
// sampling tree shows and the sampling document the close of issue keeps in
// its history.
#pragma once

#include "listconfig/sampling/SmartSamplingValues.h"
#include "platform/fb/TVxFBTransaction.h"

#include <map>
#include <string>
#include <vector>

class TVxFBDatabase;

// The sampling options of the list configuration.
struct TSamplingOptions {
    bool smartEnabled = false;            // List.Newspaper.Sampling.Smart.Enabled
    bool nonLabeledEnabled = false;       // List.Newspaper.Sampling.NonLabeled.Enabled
    bool residentialOnly = false;         // List.Newspaper.Sampling.NonLabeled.IncludeResidentialOnly
    bool useSpecialInsert = false;        // List.Newspaper.Sampling.Smart.UseSpecialInsert
    bool receiveAddressCorrections = false;  // List.Newspaper.Sampling.Smart.ReceiveAddressCorrections
    bool operator==(const TSamplingOptions&) const = default;
};
TSamplingOptions ReadSamplingOptions();
void SaveSamplingOptions(const TSamplingOptions& options);

// Active subscribers and possible sample addresses of each route of a ZIP.
struct TRouteCounts {
    long long subscribers = 0;
    long long samples = 0;
};

class TPdmSmartSampling {
public:
    explicit TPdmSmartSampling(TVxFBDatabase& db);

    TVxFBDatabase& Database() { return db_; }
    TVxFBTransaction ibtSmartSampling;

    // The rows the view shows for the parameters (Part of the tree's tabs):
    // AUTO_ADDED equal to either, or the CDS rows not chosen as labeled routes.
    std::vector<TSamplingRow> ReadView(const std::string& param1, const std::string& param2);
    // Every row of a ZIP, the ZIP row first; none for an unknown ZIP.
    std::vector<TSamplingRow> ZipRows(const std::string& zip);
    std::vector<std::string> AllZips();
    // The counts of every route of a ZIP from the list, two grouped queries.
    std::map<std::string, TRouteCounts> CountRoutes(const std::string& zip, bool residentialOnly);
    // Runs a statement with text parameters in the sampling transaction; the rows touched.
    long long Exec(const std::string& sql, const std::map<std::string, std::string>& params = {});
    long long Count(const std::string& sql, const std::map<std::string, std::string>& params = {});

    // The lines of the "Sampling" document of the view's rows with the
    // options; empty when the view has no row.
    std::vector<std::string> BuildSamplingXml(const TSamplingOptions& options);

    // The lower CASS status counted as a possible sample address.
    static constexpr int kMinCassStatus = 1900;

private:
    std::vector<TSamplingRow> Read(const std::string& sql, const std::map<std::string, std::string>& params);
    TVxFBDatabase& db_;
};
