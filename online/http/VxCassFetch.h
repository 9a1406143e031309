// The web CASS lookup's transfer as the program makes it: one HTTP thread
// per lookup, reporting to the lookup's progress dialog, its end handed to
// the address frame on the main thread. Installed by the program at
// start-up (SetCassFetcher); tests of the lookup install the same.
#pragma once

#include "subscribers/address/VxCassLookup.h"

void FetchCassWithHttpThread(const std::string& url, const std::string& caFile, TPVxStatusDialog* dialog,
                             std::function<void(const TCassTransfer&)> done);
