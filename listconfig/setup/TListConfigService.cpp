#include "listconfig/setup/TListConfigService.h"

#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/RoutesAgainstPostalTables.h"
#include "presort/core/VxPostalTables.h"
#include "shell/TPdmList.h"

std::string TListConfigService::LookupLocaleCode(const std::string& zip)
{
    return TPdgListSetup::LookupLocaleCode(zip);
}

void TListConfigService::ShowListSetup(QWidget* owner)
{
    TPdgListSetup dialog(owner);
    dialog.exec();
}

// Read in the list transaction as the caller holds it (the close keeps its own open).
bool TListConfigService::CheckBundleRoutes(const std::string& prompt,
                                           const std::function<void(const std::string&)>& logWarning, QWidget* owner)
{
    const TVxPostalTables tables;
    return CheckRoutesAgainstPostalTables(dmList->dbcList, dmList->ibtList, tables, prompt, logWarning, owner);
}

void RegisterListConfigService()
{
    static TListConfigService service;
    NeighbourServices().listConfig = &service;
}
