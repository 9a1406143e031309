// TPdgFullServiceWizard: "Full-Service Periodical Mail Setup Wizard", ten
// steps that configure the list's Periodicals for Full-Service Intelligent
// Mail eDoc (see FullServiceWizard.h). Its Remind Me Later sets the Ask
// Later dates of both classes.
#pragma once

#include "edoc/wizards/FullServiceWizard.h"

class TPdgFullServiceWizard : public TFullServiceWizard {
public:
    explicit TPdgFullServiceWizard(QWidget* parent = nullptr);

protected:
    void SetTestIdentity(TpdgMXEP& d, int kind) override;
};

// The one wizard of the process (made at start-up); null before.
extern TPdgFullServiceWizard* dgFullServiceWizard;
