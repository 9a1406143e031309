// The list configuration as the main window reaches it: the Configure List
// dialog and the Non-DDU drop site key lookup of the list opening.
#pragma once

#include "shell/VxNeighbourServices.h"

class TListConfigService : public IListConfigService {
public:
    // The carrier and insert frames of the main window's tabs are not part
    // of this build yet: there is nothing to reset or finish.
    void ResetFrames() override {}
    void DoneFrames() override {}
    std::string LookupLocaleCode(const std::string& zip) override;
    void ShowListSetup(QWidget* owner) override;
};

// Registers the one service as NeighbourServices().listConfig.
void RegisterListConfigService();
