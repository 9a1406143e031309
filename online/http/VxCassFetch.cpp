// The CASS lookup's HTTP thread (see VxCassFetch.h).
#include "online/http/VxCassFetch.h"

#include "online/http/TVxHttpThread.h"

#include <QTimer>

void FetchCassWithHttpThread(const std::string& url, const std::string& caFile, TPVxStatusDialog* dialog,
                             std::function<void(const TCassTransfer&)> done)
{
    auto* thread = new TVxHttpThread;
    thread->TaskDescription = "CASS lookup";
    thread->URL = url;
    thread->CAFile = caFile;
    thread->Option = true;
    thread->Dialog = dialog;
    // The handler keeps its own copy of done, since this function returns while the transfer still
    // runs. Deletion waits for a later turn of the event loop because this lambda is stored in the
    // object being deleted.
    thread->OnTerminate = [done](TVxHttpThread& sender) {
        done({sender.Cancelled, sender.Failed, sender.StatusCode, sender.PeerUnverified, sender.ErrorText,
              sender.ResponseText});
        // Freed once its end has been reported.
        QTimer::singleShot(0, [&sender] { delete &sender; });
    };
    thread->Resume();
}
