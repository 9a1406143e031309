// The list configuration as the main window reaches it: the Configure List
// dialog, the Non-DDU drop site key lookup of the list opening and the
// bundle-route check before a close of issue.
#pragma once

#include "shell/VxNeighbourServices.h"

#include <QPointer>

class TPfrInserts;

class TListConfigService : public IListConfigService {
public:
    // The Inserts tab's frame (the carrier frames are not part of this
    // build yet).
    void ResetFrames(QTabWidget* tabs) override;
    void DoneFrames() override;
    std::string LookupLocaleCode(const std::string& zip) override;
    void ShowListSetup(QWidget* owner) override;
    bool CheckBundleRoutes(const std::string& prompt, const std::function<void(const std::string&)>& logWarning,
                           QWidget* owner) override;

private:
    QPointer<TPfrInserts> inserts_;
};

// Registers the one service as NeighbourServices().listConfig.
void RegisterListConfigService();
