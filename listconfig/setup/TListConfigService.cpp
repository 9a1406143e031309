#include "listconfig/setup/TListConfigService.h"

#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/RoutesAgainstPostalTables.h"
#include "listconfig/tables/TPfrInserts.h"
#include "presort/core/VxPostalTables.h"
#include "shell/TPdmList.h"

#include <QTabWidget>
#include <QVBoxLayout>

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

void TListConfigService::ResetFrames(QTabWidget* tabs)
{
    if (!inserts_ && tabs) {
        for (int index = 0; index < tabs->count(); ++index) {
            if (tabs->tabText(index) != "Inserts") continue;
            QWidget* page = tabs->widget(index);
            auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
            inserts_ = new TPfrInserts(page);
            layout->addWidget(inserts_);
            QObject::connect(tabs, &QTabWidget::currentChanged, inserts_, [tabs, page, this](int current) {
                if (inserts_ && tabs->widget(current) == page) inserts_->RefreshInserts();
            });
        }
    }
    if (inserts_) inserts_->actResetExecute();
}

void TListConfigService::DoneFrames()
{
    if (inserts_) inserts_->actDoneExecute();
}

void RegisterListConfigService()
{
    static TListConfigService service;
    NeighbourServices().listConfig = &service;
}
