// TPdgFullServiceStdWizard: "Full-Service Marketing Mail Setup Wizard",
// fourteen steps that configure the list's Marketing Mail for Full-Service
// Intelligent Mail eDoc (see FullServiceWizard.h): besides the Periodicals
// wizard's steps the permit ZIP+4, the Non-DDU drop site key (with a lookup
// from the ZIP+4), the agent's and the owner's CRIDs.
#pragma once

#include "edoc/wizards/FullServiceWizard.h"

#include <functional>

class TPdgFullServiceStdWizard : public TFullServiceWizard {
public:
    explicit TPdgFullServiceStdWizard(QWidget* parent = nullptr);

    QPushButton* btnLookup = nullptr;
    // Looks a ZIP code's Non-DDU drop site key up (the list configuration's lookup).
    std::function<std::string(const std::string&)> LookupLocaleCode;
    // Fills the drop site key from the permit ZIP+4, as the account dialog's Key Lookup.
    void LookupDropSiteKey();

protected:
    void SetTestIdentity(TpdgMXEP& d, int kind) override;
};

// The one wizard of the process (made at start-up); null before.
extern TPdgFullServiceStdWizard* dgFullServiceStdWizard;
