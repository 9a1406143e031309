// Registration of the subscribers' forms (see SubscriberForms.h).
#include "app/SubscriberForms.h"

#include "app/ShellForms.h"
#include "online/TVxHttpThread.h"
#include "shell/VxNeighbourServices.h"
#include "shell/VxStartupOrder.h"
#include "subscribers/address/TPdgConfigAddress.h"
#include "subscribers/address/TPdgMailingInfo.h"
#include "subscribers/address/VxCassLookup.h"
#include "subscribers/finder/TPdgAddressFinder.h"
#include "subscribers/finder/TPdmFindAddress.h"
#include "subscribers/finder/TVxSubscriberService.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TPdmEditAddress.h"

#include <QTimer>

#include <memory>

namespace {

TVxSubscriberService* SubscriberService = nullptr;

// One HTTP thread per lookup; freed once its end has been reported.
void FetchWithHttpThread(const std::string& url, const std::string& caFile, TPVxStatusDialog* dialog,
                         std::function<void(const TCassTransfer&)> done)
{
    auto* thread = new TVxHttpThread;
    thread->TaskDescription = "CASS lookup";
    thread->URL = url;
    thread->CAFile = caFile;
    thread->Option = true;
    thread->Dialog = dialog;
    thread->OnTerminate = [done](TVxHttpThread& sender) {
        done({sender.Cancelled, sender.Failed, sender.StatusCode, sender.PeerUnverified, sender.ErrorText,
              sender.ResponseText});
        QTimer::singleShot(0, [&sender] { delete &sender; });
    };
    thread->Resume();
}

}  // namespace

void RegisterSubscriberForms(TVxApplication& app)
{
    app.Register("TPdmFindAddress", [] {
        auto made = MakeSingleton(PdmFindAddress);
        auto service = MakeSingleton(SubscriberService);
        NeighbourServices().subscribers = SubscriberService;
        SetCassFetcher(FetchWithHttpThread);
        return std::shared_ptr<void>(made.get(), [made, service](void*) {
            NeighbourServices().subscribers = nullptr;
            SetCassFetcher({});
        });
    });
    app.Register("TPdgMailingInfo", [] { return MakeSingleton(dgMailingInfo); });
    app.Register("TPdgAddressFinder", [] { return MakeSingleton(dgAddressFinder); });
    app.Register("TPdgConfigAddress", [] { return MakeSingleton(dgConfigAddress); });
    app.Register("TPdmEditAddress", [] { return MakeSingleton(PdmEditAddress); });
    app.Register("TPdgEditAddress", [] {
        auto made = MakeSingleton(dgEditAddress);
        dgEditAddress->ShowChangeLog = ShowChangeLog;
        return made;
    });
}
