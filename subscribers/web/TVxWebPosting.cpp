// The posting of web subscriptions and payments (see TVxWebPosting.h).
#include "subscribers/web/TVxWebPosting.h"

#include "foundation/forms/VxStatusDialog.h"
#include "foundation/system/TvxLogger.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"
#include "subscribers/payments/TPdmAddPayment.h"
#include "subscribers/payments/VxPaymentEntry.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/record/TPdgEditAddress.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"
#include "subscribers/web/TVxWebSubscriberUpdates.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <set>

using namespace webinfo;

namespace {

// The staging columns in the order of the info records (a subscriber's
// record has the number of the subscriber made in front).
constexpr const char* kNewSubscribers =
    "select NEW_SUBSCRIBER_ID, CUSTOMER_ID, LIST_ID, WEB_ID, NAME_TYPE_ID, NAME_FIRST, NAME_LAST, NAME_PREFIX, "
    "NAME_SUFFIX, NAME_COMPANY, NAME2, ADDR1, ADDR2, CITY, STATE, ZIP, PHONE, EMAIL, TAX_DISTRICT, TAX_AMOUNT, RATE, "
    "START_DATE, GIFT_FROM_ID, GIFT_FROM_WEB_ID, ADD_TIMESTAMP, RETRIEVE_TIMESTAMP, WEB_USERNAME, WEB_PASSWORD, "
    "WEB_RENEWAL_DATE from NEW_SUBSCRIBERS where RETRIEVE_TIMESTAMP is null order by NEW_SUBSCRIBER_ID";
constexpr const char* kNewPayments =
    "select NEW_PAYMENT_ID, CUSTOMER_ID, LIST_ID, WEB_ID, ADDRESS_ID, TRANSACTION_DATE, PAYMENT_AMOUNT, "
    "PAYMENT_CODE_ID, PROMO_RATE, RATE, ADD_TIMESTAMP, RETRIEVE_TIMESTAMP from NEW_PAYMENTS "
    "where RETRIEVE_TIMESTAMP is null order by NEW_PAYMENT_ID";

bool IsEmptyOrZero(const TVxFBValue& v) { return v.IsNull() || v.AsInteger() == 0; }

std::string IdText(const TVxFBValue& v) { return v.IsNull() ? "NULL" : v.AsString(); }

template <std::size_t N>
std::vector<std::array<TVxFBValue, N>> ReadRows(TPdmList& list, const char* select, std::size_t first)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(select);
    q.ExecQuery();
    std::vector<std::array<TVxFBValue, N>> rows;
    for (; !q.Eof(); q.Next()) {
        std::array<TVxFBValue, N> row;
        for (int i = 0; i < q.FieldCount(); ++i) row[first + i] = q.Fields(i).Value();
        rows.push_back(std::move(row));
    }
    q.Close();
    return rows;
}

// The savepoint around one web payment's changes to its subscriber and its
// posting: a payment that cannot be posted now leaves none of them.
constexpr const char* kWebPaymentSavepoint = "WEB_PAYMENT";

// Rows posted between two commits: each row's payment, subscriber changes
// and time stamp are committed together, and a run that stops (or dies)
// between commits leaves its uncommitted rows unstamped for the next run.
constexpr int kRowsPerCommit = 100;

int CountRows(TPdmList& list, const char* table)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL(std::string("select count(*) from ") + table + " where RETRIEVE_TIMESTAMP is null");
    q.ExecQuery();
    const int count = q.Fields(0).AsInteger();
    q.Close();
    return count;
}

}  // namespace

// What one run posts with, made when it starts: the payment data module
// and entry of a run of postings (lookups read once), the subscriber
// updates, and the run's own statements, each prepared once.
struct TVxWebPosting::TRun {
    explicit TRun(TPdmList& list)
        : payments(&list), entry(payments), updates(list.dbcList, list.ibtList), place(list.dbcList, list.ibtList),
          rateExists(list.dbcList, list.ibtList), promoExists(list.dbcList, list.ibtList),
          stampPayment(list.dbcList, list.ibtList), stampSubscriber(list.dbcList, list.ibtList),
          release(list.dbcList, list.ibtList), savepoint(list.dbcList, list.ibtList),
          placeNewPayments(list.dbcList, list.ibtList)
    {
        payments.KeepLookups = true;
        entry.CommitPosting = false;  // the run commits
        place.SetSQL("select address_id from tbl_address where address_id = :address_id");
        stampPayment.SetSQL("update NEW_PAYMENTS set RETRIEVE_TIMESTAMP = :NOW where NEW_PAYMENT_ID = :ID");
        stampSubscriber.SetSQL("update NEW_SUBSCRIBERS set RETRIEVE_TIMESTAMP = :NOW where NEW_SUBSCRIBER_ID = :ID");
        release.SetSQL("update new_payments set retrieve_timestamp = NULL where new_payment_id = :new_payment_id");
        placeNewPayments.SetSQL("update new_payments set address_id = :address_id where web_id = :web_id "
                                "and (address_id is null or address_id = 0)");
    }
    TPdmAddPayment payments;
    TPaymentEntry entry;
    TVxWebSubscriberUpdates updates;
    TVxFBQuery place, rateExists, promoExists, stampPayment, stampSubscriber, release, savepoint, placeNewPayments;
    // Subscribers found busy in this run: their later payments wait too.
    std::set<int> busy;
};

TVxWebPosting::TVxWebPosting(TPdmList& list, TPdgEditAddress& screen) : list_(list), screen_(screen) {}

TVxWebPosting::~TVxWebPosting() = default;

std::string TVxWebPosting::PaymentDescription(const TVxWebPaymentInfo& info)
{
    std::string text = "Payment for subscriber ID " + IdText(info[pAddressID]) + " (Web ID " + IdText(info[pWebID]) +
                       ") for $" + info[pAmount].AsCurrency().ToString() + " on " +
                       FormatDateTimeUS("mm/dd/yyyy", info[pTransactionDate].AsDateTime()) + " using payment code " +
                       info[pPaymentCodeID].AsString();
    if (!info[pRate].IsNull()) text += ", Rate " + info[pRate].AsString();
    if (!info[pPromoRate].IsNull()) text += ", Promo Rate " + info[pPromoRate].AsString();
    return text;
}

// ---------------------------------------------------------------- lines

void TVxWebPosting::InfoLine(const std::string& line)
{
    if (Logger) Logger->Info(line);
}

void TVxWebPosting::ErrorLine(const std::string& line)
{
    if (Logger) Logger->Error(line);
}

void TVxWebPosting::ProgressLine(const std::string& line)
{
    if (Progress) Progress->AddProgress(line);
}

void TVxWebPosting::Problem(const std::string& line)
{
    problems_.push_back(line);
    ErrorLine(line);
}

void TVxWebPosting::AddAfterBlank(const std::string& line)
{
    if (!problems_.empty()) problems_.emplace_back();
    problems_.push_back(line);
}

void TVxWebPosting::Settle() const
{
    QElapsedTimer timer;
    timer.start();
    do {
        QCoreApplication::processEvents();
        if (timer.elapsed() < SettleMilliseconds) QThread::msleep(10);
    } while (timer.elapsed() < SettleMilliseconds);
}

// ---------------------------------------------------------------- rows

void TVxWebPosting::CommitRetaining()
{
    list_.ibtList.CommitRetaining();
    rowsSinceCommit_ = 0;
}

void TVxWebPosting::RowDone()
{
    if (++rowsSinceCommit_ >= kRowsPerCommit) CommitRetaining();
}

void TVxWebPosting::Stamp(TVxFBQuery& stamp, const TVxFBValue& id)
{
    stamp.ParamByName("NOW").SetAsDateTime(WorkingNow());
    stamp.ParamByName("ID").SetValue(id);
    stamp.ExecQuery();
    stamp.Close();
}

void TVxWebPosting::Release(const TVxFBValue& newPaymentId)
{
    run_->release.ParamByName("new_payment_id").SetValue(newPaymentId);
    run_->release.ExecQuery();
    run_->release.Close();
}

// ---------------------------------------------------------------- run

void TVxWebPosting::Run()
{
    counts_ = {};
    problems_.clear();
    summary_.clear();
    if (Progress) {
        Progress->SetTask("Processing Web Updates...");
        Progress->SetIsCancelled(false);
        Progress->show();
    }
    if (!list_.ibtList.InTransaction()) list_.ibtList.StartTransaction();
    if (Progress) Progress->SetMax(CountRows(list_, "NEW_SUBSCRIBERS") + CountRows(list_, "NEW_PAYMENTS"));
    Settle();
    run_ = std::make_unique<TRun>(list_);
    rowsSinceCommit_ = 0;
    try {
        if (PostSubscribers()) PostPayments();
    } catch (...) {
        // What was not committed yet stays unstamped for the next run.
        run_.reset();
        if (list_.ibtList.InTransaction()) list_.ibtList.Rollback();
        throw;
    }
    run_.reset();
    list_.ibtList.Commit();
    Settle();
    if (IsClosing()) {
        if (ClearCloseRequest) ClearCloseRequest();
        ErrorLine(kSafePointLine);
        AddAfterBlank(kSafePointLine);
        ProgressLine(kSafePointLine);
    }
    if (Progress) Progress->hide();
    const bool fixPlugin = counts_.BadTerms > 0 && HasFixPlugin && HasFixPlugin();
    BuildSummary(fixPlugin);
    std::string text;
    for (const auto& line : summary_) text += line + "\r\n";
    if (ShowSummary) ShowSummary(text, !problems_.empty());
    std::string clipboard;
    for (std::size_t i = 0; i + 2 < summary_.size(); ++i) clipboard += summary_[i] + "\r\n";
    if (CopyToClipboard) CopyToClipboard(clipboard);
    if (fixPlugin && RunFixPlugin) RunFixPlugin();
    if (SearchAgain) SearchAgain();
}

bool TVxWebPosting::PostSubscribers()
{
    for (TVxWebAddressInfo& info : ReadRows<30>(list_, kNewSubscribers, 1)) {
        if (IsClosing()) break;
        info[aAddressID] = TVxFBValue::FromInt(0);
        try {
            screen_.ImportWebSubscriber(info);
        } catch (const ERateRemoved&) {
            RejectSubscriber(info);
            continue;
        } catch (const ERateBusy& busy) {
            // Its payments come after it: they wait with it.
            Problem(SubscriptionDescription(info) + " waits: " +
                    busy.Telling("Process Web Updates stopped here, and what it did not reach waits for its next "
                                 "run.").what());
            ProgressLine("Subscriber with Web ID #" + IdText(info[aWebID]) + " waits for the next run");
            return false;
        }
        TVxFBQuery& q = run_->placeNewPayments;
        q.ParamByName("address_id").SetValue(info[aAddressID]);
        q.ParamByName("web_id").SetValue(info[aWebID]);
        q.ExecQuery();
        q.Close();
        Stamp(run_->stampSubscriber, info[1]);
        RowDone();
        const std::string line = "Added Subscriber #" + info[aAddressID].AsString();
        ProgressLine(line);
        InfoLine(line);
        ++counts_.Subscribers;
    }
    return true;
}

std::string TVxWebPosting::SubscriptionDescription(const TVxWebAddressInfo& info)
{
    return "Subscription for Web ID " + IdText(info[aWebID]) + ", Rate " + IdText(info[aRate]);
}

void TVxWebPosting::RejectSubscriber(const TVxWebAddressInfo& info)
{
    Problem(SubscriptionDescription(info) + " specifies a rate that doesn't exist and is rejected.");
    Stamp(run_->stampSubscriber, info[1]);
    RowDone();
    const std::string line = "Rejected Subscriber with Web ID #" + IdText(info[aWebID]);
    ProgressLine(line);
    InfoLine(line);
}

void TVxWebPosting::PostPayments()
{
    for (TVxWebPaymentInfo& info : ReadRows<12>(list_, kNewPayments, 0)) {
        if (IsClosing()) break;
        QCoreApplication::processEvents();
        if (!PostOnePayment(info)) break;
    }
}

bool TVxWebPosting::PlacePayment(TVxWebPaymentInfo& info)
{
    if (IsEmptyOrZero(info[pAddressID])) {
        run_->updates.FindByWebID(info);
        return true;
    }
    TVxFBQuery& q = run_->place;
    q.ParamByName("address_id").SetValue(info[pAddressID]);
    q.ExecQuery();
    const bool found = !q.Eof() && q.Fields(0).AsInteger() != 0;
    q.Close();
    return found;
}

std::string TVxWebPosting::CheckRates(TVxWebPaymentInfo& info, bool usePromo)
{
    if (usePromo && !RateIDExists(info[pPromoRate].AsInteger(), true, run_->promoExists))
        return " specifies a promo rate that doesn't exist and is rejected.";
    if (!info[pRate].IsNull() && info[pRate].AsInteger() > 0 && !WebRateGiven(info) && !usePromo)
        return " specifies a rate that doesn't exist and is rejected.";
    return {};
}

bool TVxWebPosting::WebRateGiven(const TVxWebPaymentInfo& info)
{
    if (!RateIDExists(info[pRate].AsInteger(), false, run_->rateExists)) return false;
    try {
        run_->updates.ApplyWebChanges(info);
        return true;
    } catch (const ERateRemoved&) {
        // Removed since: nothing of the change was written.
        return false;
    }
}

bool TVxWebPosting::PostOnePayment(TVxWebPaymentInfo& info)
{
    const TVxFBValue& id = info[pNewPaymentID];
    if (!PlacePayment(info)) {
        Problem(PaymentDescription(info) + " has a non-existent Address ID.");
        ProgressLine("Non-Existent Address ID for Payment for Subscriber #" + info[pAddressID].AsString());
        Stamp(run_->stampPayment, id);
        RowDone();
        ++counts_.NonExistent;
        return true;
    }
    const std::string subscriber = info[pAddressID].AsString();
    if (IsEmptyOrZero(info[pAddressID])) {
        Problem(PaymentDescription(info) + " has a Web ID that couldn't be located. This payment is rejected.");
        ProgressLine("Unable to locate Subscriber with Web ID #" + info[pWebID].AsString() +
                     " for a payment - the payment is rejected.");
        ++counts_.Unmatched;
        Stamp(run_->stampPayment, id);
        RowDone();
        return true;
    }
    const int addressId = info[pAddressID].AsInteger();
    if (run_->busy.count(addressId)) {
        Wait(info, SubscriberBusyText(addressId, kWaitsText));
        return true;
    }
    const bool usePromo = !IsEmptyOrZero(info[pPromoRate]);
    std::string rejected;
    TPostPaymentResult result;
    Mark(std::string("savepoint ") + kWebPaymentSavepoint);
    try {
        rejected = CheckRates(info, usePromo);
        if (rejected.empty()) result = PostWebPayment(info, usePromo);
    } catch (const ERateBusy& e) {
        // The web rate change met its rate held by another user (a removal
        // or change of the rate not yet saved) ...
        result = TPostPaymentResult();
        result.Failed = true;
        result.Reason = e.Telling("the rate change waits.").what();
    } catch (const EVxFBRowBusy& e) {
        // ... or a subscriber another user holds ...
        result = TPostPaymentResult();
        result.Busy = true;
        result.Reason = e.what();
    } catch (const EVxFBRowChanged& e) {
        // ... or changed since the run read its rate.
        result = TPostPaymentResult();
        result.Failed = true;
        result.Reason = e.what();
    }
    if (result.Busy || result.Failed) {
        // Nothing of it stays, and its row stays unstamped for the next run.
        Mark(std::string("rollback to savepoint ") + kWebPaymentSavepoint);
        if (result.Busy) run_->busy.insert(addressId);
        Wait(info, result.Busy ? SubscriberBusyText(addressId, kWaitsText)
                              : result.Reason + " The payment was not posted and stays for the next run of Process "
                                                "Web Updates.");
        return true;
    }
    Mark(std::string("release savepoint ") + kWebPaymentSavepoint);
    if (!rejected.empty()) {
        Problem(PaymentDescription(info) + rejected);
        Stamp(run_->stampPayment, id);
        RowDone();
        ProgressLine("Rejected Payment for Subscriber #" + subscriber);
        InfoLine("Rejected Payment for Subscriber #" + subscriber);
        return true;
    }
    if (result.Posted) {
        Stamp(run_->stampPayment, id);
        RowDone();
        ProgressLine("Added Payment for Subscriber #" + subscriber);
        InfoLine("Added Payment for Subscriber #" + subscriber);
        ++counts_.Payments;
    } else {
        // A refused posting left nothing behind; its row is taken as
        // rejected rather than offered again on every run.
        Stamp(run_->stampPayment, id);
        RowDone();
        if (result.InputRefused) {
            // A code or amount no posting may take: rejected like a missing rate.
            Problem(PaymentDescription(info) + " is rejected: " + result.Reason);
            ProgressLine("Rejected Payment for Subscriber #" + subscriber);
            InfoLine("Rejected Payment for Subscriber #" + subscriber);
            return true;
        }
    }
    if (result.TermDays != 0) return true;
    return ZeroTerm(info, result.Posted, result.PaymentID);
}

TPostPaymentResult TVxWebPosting::PostWebPayment(TVxWebPaymentInfo& info, bool usePromo)
{
    TPaymentEntry& entry = run_->entry;
    entry.Error = [this](const std::string& line) { ErrorLine(line); };
    const TPostPaymentResult result =
        entry.PostPayment(info[pAddressID].AsInteger(), info[pPaymentCodeID].AsInteger(), info[pAmount].AsCurrency(),
                          "@W", info[pTransactionDate].AsDateTime(), usePromo,
                          usePromo ? info[pPromoRate].AsInteger() : 0);
    if (result.Posted) run_->updates.ApplyWebAutopay(info);
    return result;
}

void TVxWebPosting::Wait(const TVxWebPaymentInfo& info, const std::string& why)
{
    ++counts_.Waiting;
    Problem(PaymentDescription(info) + " waits: " + why);
    const std::string line = "Payment for Subscriber #" + info[pAddressID].AsString() + " waits for the next run";
    ProgressLine(line);
    InfoLine(line);
}

void TVxWebPosting::Mark(const std::string& statement)
{
    TVxFBQuery& q = run_->savepoint;
    q.SetSQL(statement);
    q.ExecQuery();
    q.Close();
}

bool TVxWebPosting::ZeroTerm(const TVxWebPaymentInfo& info, bool posted, int paymentId)
{
    const Currency amount = info[pAmount].AsCurrency();
    const std::string subscriber = info[pAddressID].AsString();
    if (amount == Currency()) {
        Problem(PaymentDescription(info) + " has a zero payment amount.");
    } else {
        Problem(PaymentDescription(info) +
                (posted ? " gave a payment term of zero." : " gave an excessively large payment term."));
        ++counts_.BadTerms;
    }
    ProgressLine("Zero Payment Term for Payment for Subscriber #" + subscriber);
    if (amount <= Currency()) return true;
    if (paymentId != 0) {
        TPdmAddPayment& payments = run_->payments;
        TVxFBTransaction* previous = payments.UseListTransaction();
        payments.RemovePayment(paymentId);
        payments.UseTransaction(previous);
    }
    std::string line;
    if (posted) {
        Release(info[pNewPaymentID]);
        --counts_.Payments;
        line = "This payment was deleted and the web payment was flagged to be re-processed.";
    } else {
        line = "This payment was deleted and the web payment was flagged to be rejected.";
    }
    CommitRetaining();
    Problem(line);
    ProgressLine(line);
    ErrorLine(kStopLine);
    ProgressLine(kStopLine);
    AddAfterBlank(kStopLine);
    return false;
}

void TVxWebPosting::BuildSummary(bool fixPlugin)
{
    auto both = [this](const std::string& line, bool error) {
        summary_.push_back(line);
        if (error) ErrorLine(line);
        else InfoLine(line);
    };
    both("Added " + std::to_string(counts_.Subscribers) + " subscriber(s).", false);
    both("Added " + std::to_string(counts_.Payments) + " payment(s).", false);
    summary_.emplace_back();
    if (counts_.BadTerms >= 1)
        both(std::to_string(counts_.BadTerms) + " payment(s) gave a bad payment term.", true);
    if (counts_.Unmatched >= 1)
        both(std::to_string(counts_.Unmatched) + " payment(s) could not be matched up with a subscriber.", true);
    if (counts_.NonExistent >= 1)
        both(std::to_string(counts_.NonExistent) + " payment(s) had a non-existent Address ID.", true);
    if (counts_.Waiting >= 1)
        both(std::to_string(counts_.Waiting) + " payment(s) could not be posted now and wait for the next run.", true);
    if (!problems_.empty()) {
        summary_.emplace_back();
        summary_.insert(summary_.end(), problems_.begin(), problems_.end());
    }
    summary_.emplace_back();
    summary_.push_back(fixPlugin ? "The text above this line will be copied to the clipboard for pasting when the "
                                   "window closes, after which the FixZeroIncomePayments task plugin will "
                                   "automatically run."
                                 : "The text above this line will be copied to the clipboard for pasting when the "
                                   "window closes.");
}
