#include "listconfig/setup/TListConfigService.h"

#include "listconfig/setup/TPdgListSetup.h"

std::string TListConfigService::LookupLocaleCode(const std::string& zip)
{
    return TPdgListSetup::LookupLocaleCode(zip);
}

void TListConfigService::ShowListSetup(QWidget* owner)
{
    TPdgListSetup dialog(owner);
    dialog.exec();
}

void RegisterListConfigService()
{
    static TListConfigService service;
    NeighbourServices().listConfig = &service;
}
