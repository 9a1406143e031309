// Registration of the import (see ImportForms.h).
#include "shell/start/ImportForms.h"

#include "foundation/system/TvxLogger.h"
#include "import/conversions/TListOpenConversions.h"
#include "import/dialog/TPdgImportQP2cnv.h"
#include "session/list/TPdmUser.h"
#include "session/seams/VxHeartbeat.h"
#include "session/seams/VxNeighbourServices.h"
#include "shell/start/VxStartupOrder.h"
#include "shell/window/TPfmMain.h"

#include <QAction>

#include <memory>

namespace {

TPdgImportQP2cnv* ImportDialog = nullptr;
// The one-time conversions of a list opening.
TListOpenConversions ListOpenConversions;

// File > Import List from QPv2: the open list closed (with the on-close
// backup), the choice logged, the dialog shown modally.
void ImportListFromQP2()
{
    if (!PfmMain || !ImportDialog) return;
    THeartbeatPause<TPfmMain> pause(*PfmMain);
    PfmMain->CloseList(true);
    if (TvxLogger* logger = PfmMain->Logger())
        logger->Info("User " + (dmUser ? dmUser->GetUserName() : std::string()) +
                     " chose File > Import List from QPv2");
    ImportDialog->Execute();
}

}  // namespace

void RegisterImportForms(TVxApplication& app)
{
    app.Register("TPdgImportQP2cnv", []() -> std::shared_ptr<void> {
        auto dialog = std::make_shared<TPdgImportQP2cnv>(PfmMain);
        ImportDialog = dialog.get();
        ListOpenConversions.LogDebug = [](const std::string& line) {
            if (TvxLogger* logger = PfmMain ? PfmMain->Logger() : nullptr) logger->Debug(line);
        };
        NeighbourServices().import = &ListOpenConversions;
        QAction* action = PfmMain ? PfmMain->Action("actImportQP2") : nullptr;
        if (action) QObject::connect(action, &QAction::triggered, dialog.get(), ImportListFromQP2);
        return std::shared_ptr<void>(dialog.get(), [dialog](void*) mutable {
            ImportDialog = nullptr;
            NeighbourServices().import = nullptr;
            dialog.reset();
        });
    });
}
