// TVxWebPosting: Task > Process Web Updates (the main window's
// PostWebPayments). Every staging row the online service left in
// NEW_SUBSCRIBERS and NEW_PAYMENTS and nobody took yet becomes a subscriber
// or a payment posted with the initials "@W": subscribers first, so their
// payments find them. Each row taken is time-stamped in the list's main
// transaction together with its payment and subscriber changes; the run
// commits (retaining) every hundred rows and at its end, so a row is never
// half taken. A payment whose subscriber another user's transaction holds
// (or that cannot be posted now for another reason that is not the
// payment's own) leaves nothing behind and stays unstamped for the next
// run; the run goes on with the others. A web subscription whose rate does
// not exist (another user removed it) is rejected and told, as a payment
// naming such a rate is; one whose rate another user's transaction still
// holds (a removal or change of the rate not yet saved) stops the run there,
// told, and it and every row after it stay for the next run. Problems, and
// the payments that wait with why, are collected and shown in one box whose
// text also goes to the clipboard.
//
//   TVxWebPosting posting(*dmList, *dgEditAddress);
//   posting.Logger = logger; posting.Progress = &dialog;
//   posting.ShowSummary = [](const std::string& text, bool error) { ... };
//   posting.Run();
#pragma once

#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/web/VxWebInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TPdgEditAddress;
class TPdmList;
class TPVxStatusDialog;
class TVxFBQuery;
class TvxLogger;

struct TWebPostingCounts {
    int Subscribers = 0;
    int Payments = 0;
    int BadTerms = 0;
    int Unmatched = 0;
    int NonExistent = 0;
    // Not posted now (their subscriber was busy, or another failure came
    // between): left unstamped for the next run.
    int Waiting = 0;
};

class TVxWebPosting {
public:
    TVxWebPosting(TPdmList& list, TPdgEditAddress& screen);
    ~TVxWebPosting();

    TvxLogger* Logger = nullptr;
    TPVxStatusDialog* Progress = nullptr;
    // The main window was asked to close meanwhile; and clearing that request.
    std::function<bool()> Closing;
    std::function<void()> ClearCloseRequest;
    // The Task menu's visible "FixZeroIncomePayments" plug-in, and its click.
    std::function<bool()> HasFixPlugin;
    std::function<void()> RunFixPlugin;
    // The closing box (an error box when there were problems), the
    // clipboard, and the finder's new search.
    std::function<void(const std::string& text, bool error)> ShowSummary;
    std::function<void(const std::string& text)> CopyToClipboard;
    std::function<void()> SearchAgain;
    // The pause before and after the run in which window messages are
    // processed (28 ticks of 55 ms).
    int SettleMilliseconds = 28 * 55;

    void Run();

    const TWebPostingCounts& Counts() const { return counts_; }
    const std::vector<std::string>& Problems() const { return problems_; }
    // The box's lines; the clipboard takes all but the last two.
    const std::vector<std::string>& Summary() const { return summary_; }

    // "Payment for subscriber ID ... using payment code 2, Rate 5": the head
    // of every problem line of a payment.
    static std::string PaymentDescription(const TVxWebPaymentInfo& info);
    // "Subscription for Web ID 12, Rate 5": the head of a subscription's.
    static std::string SubscriptionDescription(const TVxWebAddressInfo& info);

    static constexpr const char* kStopLine =
        "The preceding error is known to prevent subsequent web payments from being processed, so web payment "
        "processing has been stopped. Please restart Roriravidev to continue processing web payments.";
    static constexpr const char* kWaitsText =
        "the payment was not posted and stays for the next run of Process Web Updates.";
    static constexpr const char* kSafePointLine =
        "Roriravidev was asked to close and has reached a safe point to do so during the processing of web "
        "updates. You may now ask Roriravidev to close again.";

private:
    struct TRun;
    // False when the run stops at a subscription that must wait.
    bool PostSubscribers();
    // A web subscription whose rate does not exist: told, and taken as done.
    void RejectSubscriber(const TVxWebAddressInfo& info);
    void PostPayments();
    // The payment's rate given to its subscriber (TVxWebSubscriberUpdates);
    // false when the rate does not exist, another user having removed it
    // since the run looked included.
    bool WebRateGiven(const TVxWebPaymentInfo& info);
    // One payment; false when processing must stop after it.
    bool PostOnePayment(TVxWebPaymentInfo& info);
    // The posting and the Autopay date it moves.
    TPostPaymentResult PostWebPayment(TVxWebPaymentInfo& info, bool usePromo);
    // A payment left unstamped for the next run, and why.
    void Wait(const TVxWebPaymentInfo& info, const std::string& why);
    // A savepoint statement on the run's transaction.
    void Mark(const std::string& statement);
    // Finds the subscriber of a payment; false when its ADDRESS_ID names none.
    bool PlacePayment(TVxWebPaymentInfo& info);
    // Empty when the payment may be posted, else its problem text.
    std::string CheckRates(TVxWebPaymentInfo& info, bool usePromo);
    bool ZeroTerm(const TVxWebPaymentInfo& info, bool posted, int paymentId);
    void Stamp(TVxFBQuery& stamp, const TVxFBValue& id);
    void Release(const TVxFBValue& newPaymentId);
    void CommitRetaining();
    // One row taken: committed with the rows before it every hundred rows.
    void RowDone();
    void Problem(const std::string& line);
    void ProgressLine(const std::string& line);
    void InfoLine(const std::string& line);
    void ErrorLine(const std::string& line);
    void AddAfterBlank(const std::string& line);
    void Settle() const;
    bool IsClosing() const { return Closing && Closing(); }
    void BuildSummary(bool fixPlugin);

    TPdmList& list_;
    TPdgEditAddress& screen_;
    std::unique_ptr<TRun> run_;
    int rowsSinceCommit_ = 0;
    TWebPostingCounts counts_;
    std::vector<std::string> problems_;
    std::vector<std::string> summary_;
};
