// TPdgSmartSampling: the smart sampling routines that keep the list's
// sampling table in step with the list and the postal tables: the routes
// and counts of a ZIP, the ZIP rows' summaries, the update run at list
// opening, the one-time conversion of the older sample and bundle routes,
// and the special "Smart Sampling" sublist and insert. They run without the
// user; the messages they give go to the log and, unless the program runs
// unattended, to a message box.
#pragma once

#include "listconfig/sampling/TPdmSmartSampling.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

class QWidget;
class TVxPostalTables;

class TPdgSmartSampling {
public:
    TPdgSmartSampling(TPdmSmartSampling& data, const TVxPostalTables& tables, QWidget* owner = nullptr);

    // The online service's CDS entries for the list (a ZIP code leads each).
    std::vector<std::string> CDSEntries;
    std::function<void(const std::string&)> LogWarning;
    TSamplingOptions Options;
    int CurrentTab = 0;  // 0 labeled, 1 simplified address sampling
    bool Busy = false;
    bool PendingChange = false;

    bool IsCDS(const std::string& zip) const;
    void UpdateZipRoutes(const std::string& zip, bool cds, std::vector<std::string> routes);
    void UpdateZipSummary(const std::string& zip);
    void UpdateAllZipSummaries();
    void UpdateCounts(const std::set<std::string>& skip = {});
    // At list opening (when the conversion is pending) and when the dialog is shown; commits.
    void UpdateSampling();
    void ConvertNonLabeledSampling();
    void UpdateSpecialInsert();

    void ShowZipNotAdded(const std::string& zip, const std::string& task);
    void ShowZipRemoved(const std::string& zip, const std::string& task);

    static constexpr const char* kNoFreeSublist =
        "This list already has 999 sublists, which leaves no room to add the Smart Sampling sublist.";

private:
    void Report(const std::string& text, const std::string& task);
    void CommitIfPending();
    int FreeSublistId();

    TPdmSmartSampling& data_;
    const TVxPostalTables& tables_;
    QWidget* owner_;
};
