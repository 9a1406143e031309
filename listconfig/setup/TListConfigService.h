// The list configuration as the main window reaches it: the Configure List
// dialog, the Non-DDU drop site key lookup of the list opening and the
// bundle-route check before a close of issue.
#pragma once

#include "session/seams/VxNeighbourServices.h"

#include <QPointer>

#include <vector>

class TPfrCarriers;
class TvxLogger;
class TPfrInserts;

class TListConfigService : public IListConfigService {
public:
    // The frames of the Inserts and carrier tabs, placed on their tabs the
    // first time.
    void ResetFrames(QTabWidget* tabs) override;
    void DoneFrames() override;
    std::string LookupLocaleCode(const std::string& zip) override;
    void ShowListSetup(QWidget* owner) override;
    bool CheckBundleRoutes(const std::string& prompt, const std::function<void(const std::string&)>& logWarning,
                           QWidget* owner) override;
    void UpdateSampling(const std::vector<std::string>& cdsEntries,
                        const std::function<void(const std::string&)>& logWarning) override;

    // The main window's commands of the list configuration (the program binds
    // them to its actions). The smart sampling dialog gets the online
    // service's CDS entries of the list; the Inserts tab is read again after
    // it, since it may have added or removed the special insert.
    void ShowSmartSampling(QWidget* owner, const std::vector<std::string>& cdsEntries, TvxLogger* logger,
                           const std::function<void(const std::string&)>& openOnDesktop);
    bool BillContractors(QWidget* owner);
    void RecreateContractorBills(QWidget* owner, TvxLogger* logger);

private:
    QPointer<TPfrInserts> inserts_;
    std::vector<QPointer<TPfrCarriers>> carriers_;
};

// Registers the one service as NeighbourServices().listConfig.
void RegisterListConfigService();
TListConfigService& ListConfigService();
