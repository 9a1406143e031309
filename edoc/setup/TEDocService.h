// TEDocService: what the main window, the list opening, the close of issue
// and the edoc-test verb ask of the electronic documentation: the PostalOne!
// connection test, the list validation and the support-mode self-test.
#pragma once

#include "session/seams/VxNeighbourServices.h"

#include <functional>

class TPdgConfigPostalOne;
class TpdgMXEP;

class TEDocService : public IEDocService {
public:
    // `logger` gives the program's logger when it is asked (it may change).
    TEDocService(TPdgConfigPostalOne& account, TpdgMXEP& session, std::function<TvxLogger*()> logger);

    bool TestPostalOneConnection(QWidget* owner) override;
    bool ValidateListConfiguration(int mailClass, bool showMissing) override;
    void LogPostalOneSettings() override;

private:
    TPdgConfigPostalOne& account_;
    TpdgMXEP& session_;
    std::function<TvxLogger*()> logger_;
};
