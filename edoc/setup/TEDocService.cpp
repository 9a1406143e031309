#include "edoc/setup/TEDocService.h"

#include "edoc/account/TPdgConfigPostalOne.h"
#include "edoc/setup/MXEPSetupRts.h"

TEDocService::TEDocService(TPdgConfigPostalOne& account, TpdgMXEP& session, std::function<TvxLogger*()> logger)
    : account_(account), session_(session), logger_(std::move(logger))
{
}

bool TEDocService::TestPostalOneConnection(QWidget* owner)
{
    return ::TestPostalOneConnection(owner, logger_ ? logger_() : nullptr, session_);
}

bool TEDocService::ValidateListConfiguration(int mailClass, bool showMissing)
{
    return account_.ValidateListConfiguration(static_cast<unsigned char>(mailClass), showMissing, false,
                                              logger_ ? logger_() : nullptr);
}

void TEDocService::LogPostalOneSettings()
{
    ::LogPostalOneSettings(logger_ ? logger_() : nullptr);
}
