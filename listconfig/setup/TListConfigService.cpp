/*
 * Carries out the main window's list configuration commands by building the dialog or frame
 * concerned on the open list. The dialogs are modal and live only for one call, while the tab
 * frames are created on the first ResetFrames and kept in guarded pointers for later resets,
 * DoneFrames and refreshes. RegisterListConfigService has to run before other code can reach the
 * single service through NeighbourServices().
 */
#include "listconfig/setup/TListConfigService.h"

#include "foundation/system/TvxLogger.h"
#include "listconfig/billing/TPdgCloseContractor.h"
#include "listconfig/billing/TPdgRecreateContractorBills.h"
#include "listconfig/carriers/TPfrCarriers.h"
#include "listconfig/sampling/TPdgSmartSampling.h"
#include "listconfig/sampling/TPdgSmartSamplingDialog.h"
#include "listconfig/setup/TPdgListSetup.h"
#include "listconfig/tables/RoutesAgainstPostalTables.h"
#include "listconfig/tables/TPfrInserts.h"
#include "platform/ui/MessageBox.h"
#include "presort/core/VxPostalTables.h"
#include "session/list/TPdmList.h"

#include <QTabWidget>
#include <QVBoxLayout>

#include <exception>
#include <string>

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

namespace {

// Pages are found by their visible caption, so the captions asked for in ResetFrames must match
// the tab texts exactly; no match gives null and that frame is left out.
QWidget* TabPage(QTabWidget* tabs, const char* caption)
{
    for (int index = 0; index < tabs->count(); ++index)
        if (tabs->tabText(index) == caption) return tabs->widget(index);
    return nullptr;
}

// A page that already has a layout keeps it, because a Qt widget takes only one; otherwise a
// vertical one is created.
void Place(QWidget* page, QWidget* frame)
{
    auto* layout = page->layout() ? page->layout() : new QVBoxLayout(page);
    layout->addWidget(frame);
}

}  // namespace

void TListConfigService::UpdateSampling(const std::vector<std::string>& cdsEntries,
                                        const std::function<void(const std::string&)>& logWarning)
{
    const TVxPostalTables tables;
    TPdmSmartSampling data(dmList->dbcList);
    TPdgSmartSampling sampling(data, tables);
    sampling.CDSEntries = cdsEntries;
    sampling.LogWarning = logWarning;
    try {
        // A failure must not reach the caller, since the list is to open all the same. It is
        // rolled back, logged if a logger was given, and shown.
        sampling.UpdateSampling();
    } catch (const std::exception& error) {
        // A one-time conversion that fails keeps the list usable: its key
        // stays set, so the next opening tries it again.
        if (data.ibtSmartSampling.InTransaction()) data.ibtSmartSampling.Rollback();
        const std::string text = std::string("The conversion of the smart sampling routes failed: ") + error.what() +
                                 "\r\n\nThe list opens without it; the conversion is tried again when the list is opened "
                                 "next.";
        if (logWarning) logWarning(text);
        vxui::MessageDlg(text, vxui::MsgDlgType::mtWarning, vxui::mbOK);
    }
}

void TListConfigService::ResetFrames(QTabWidget* tabs)
{
    // The frame belongs to its page through the Qt parent. The guarded pointer turns null when the
    // page is destroyed, so a later call with new tabs builds a new frame.
    if (!inserts_ && tabs) {
        if (QWidget* page = TabPage(tabs, "Inserts")) {
            inserts_ = new TPfrInserts(page);
            Place(page, inserts_);
            // With the frame as context object the connection ends when the frame is destroyed.
            QObject::connect(tabs, &QTabWidget::currentChanged, inserts_, [tabs, page, this](int current) {
                if (inserts_ && tabs->widget(current) == page) inserts_->RefreshInserts();
            });
        }
    }
    if (carriers_.empty() && tabs) {
        const std::pair<const char*, TCarrierType> carrierTabs[] = {{"Racks", TCarrierType::Rack},
                                                                    {"Dealers", TCarrierType::Dealer},
                                                                    {"Contractors", TCarrierType::Contractor},
                                                                    {"Home Delivery Routes", TCarrierType::Route}};
        for (auto [caption, type] : carrierTabs) {
            QWidget* page = TabPage(tabs, caption);
            if (!page) continue;
            auto* frame = new TPfrCarriers(type, page);
            Place(page, frame);
            carriers_.emplace_back(frame);
            // Routes are read again when their tab is chosen; the others only follow the buttons.
            QObject::connect(tabs, &QTabWidget::currentChanged, frame, [tabs, page, frame, type](int current) {
                if (tabs->widget(current) != page) return;
                if (type == TCarrierType::Route) frame->Refresh();
                frame->EnableButtons();
            });
        }
    }
    // Runs on each call, also the first one, when the frames have just been placed.
    if (inserts_) inserts_->actResetExecute();
    for (auto& frame : carriers_)
        if (frame) frame->actResetExecute();
}

void TListConfigService::DoneFrames()
{
    if (inserts_) inserts_->actDoneExecute();
    for (auto& frame : carriers_)
        if (frame) frame->actDoneExecute();
}

void TListConfigService::ShowSmartSampling(QWidget* owner, const std::vector<std::string>& cdsEntries,
                                           TvxLogger* logger,
                                           const std::function<void(const std::string&)>& openOnDesktop)
{
    // Declared before the dialog, so the tables are destroyed after it.
    const TVxPostalTables tables;
    TPdgSmartSamplingDialog dialog(dmList->dbcList, tables, owner);
    dialog.CDSEntries = cdsEntries;
    if (logger) dialog.LogWarning = [logger](const std::string& line) { logger->Warning(line); };
    dialog.OpenOnDesktop = openOnDesktop;
    dialog.ListFileName = dmList->GetListFileName();
    dialog.exec();
    if (inserts_) inserts_->RefreshInserts();
}

bool TListConfigService::BillContractors(QWidget* owner)
{
    TPdgCloseContractor dialog(owner);
    return dialog.Execute();
}

void TListConfigService::RecreateContractorBills(QWidget* owner, TvxLogger* logger)
{
    TPdgRecreateContractorBills dialog(owner);
    dialog.Logger = logger;
    // Centres the dialog over the owner's window: a window centre of (500, 400) and a dialog
    // centre of (150, 100) put the top left corner at (350, 300).
    if (owner) dialog.move(owner->window()->geometry().center() - dialog.rect().center());
    dialog.exec();
}

TListConfigService& ListConfigService()
{
    // Built on the first call and kept until the program ends, so the registered pointer stays
    // valid.
    static TListConfigService service;
    return service;
}

void RegisterListConfigService() { NeighbourServices().listConfig = &ListConfigService(); }
