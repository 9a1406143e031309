// TPdmPayments: the subscriber's payments as the payments frame and the
// payment history show them, and the two changes the history makes: a
// payment deleted (logically) and a payment's term changed, each moving the
// subscriber's expiration date in the same transaction (ibtPayments). A
// change acts only on a payment unchanged since it was shown, and moves
// the expiration by the term it had then, from where the expiration stands
// with the subscriber locked (TVxSubscriberRowWrite). The changes stay
// pending in that transaction until its edit controller (Events) applies or
// cancels them.
#pragma once

#include "foundation/data/VxDataEvents.h"
#include "subscribers/payments/TPdmAddPayment.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TPdmList;
class TVxFBTransaction;

class TPdmPayments {
public:
    explicit TPdmPayments(TPdmList* list = nullptr);
    ~TPdmPayments();
    TPdmPayments(const TPdmPayments&) = delete;
    TPdmPayments& operator=(const TPdmPayments&) = delete;

    TVxFBTransaction& ibtPayments();
    // fdsPayments: the rows the history changes (parameter ADDRESS_ID).
    TVxFBDataSet& fdsPayments();
    // The edit controller over ibtPayments.
    TVxDataEvents& Events();
    // Points fdsPayments at the subscriber and opens the controller.
    void OpenFor(int addressId);

    // fdsPayments: not deleted, codes below 41 or above 95, newest filed first.
    std::vector<TPaymentRow> Payments(int addressId);
    // fdsLastPayment: not deleted, codes 2 to 31, 34 or 35, newest transaction first.
    std::optional<TPaymentRow> LastPayment(int addressId);
    // The subscriber's RENEWAL_DATE; 0 when none.
    TDateTime RenewalDate(int addressId);

    // Marks the payment DELETED "T" and moves the subscriber's expiration
    // back by the payment's term, pending in ibtPayments.
    void DeletePayment(int paymentId, int addressId);
    // Sets the payment's term and moves the expiration by the difference
    // (when it has one), pending in ibtPayments.
    void ChangeTerm(int paymentId, int term, int addressId);
    // Both raise EVxFBRowChanged when another user changed or deleted the
    // payment since it was shown (the row is shown as it now stands), and
    // EVxSubscriberBusy when another user's transaction holds the
    // subscriber past the wait; nothing is changed then.

private:
    TPdmList& List() const;
    TPdmList* list_;
    // Edits the payment's row of fdsPayments (`edit` sets the new values and
    // gives the days the expiration moves by) and moves the subscriber's
    // expiration; `what` names the change in a refusal.
    void ChangeRow(int paymentId, int addressId, const std::function<int(TVxFBDataSet&)>& edit,
                   const std::string& what, const std::string& again);

    std::unique_ptr<TVxFBTransaction> transaction_;
    std::unique_ptr<TPdmAddPayment> reader_;
    std::unique_ptr<TVxFBDataSet> payments_;
    std::unique_ptr<TVxDataEvents> events_;
};

// Delete is offered for codes 1 to 30, 34 and 35, and for code 97 in the
// support run modes only.
bool CanDeletePayment(int codeId, bool supportMode);
// The question before a deletion.
std::string DeletePaymentQuestion(const TPaymentRow& row);

// What the payments frame allows for one subscriber.
struct TPaymentActions {
    bool Payment = false, Refund = false, Adjustment = false;
    std::string Error;  // the box shown when all three are refused
};
// hasRates: TBL_RATE holds a rate; incomeEnabled: the earned-income
// bookkeeping; autopayLocked: List.Autopay.Autopost with the subscriber's AUTOPAY.
TPaymentActions PaymentActionsFor(int userCodes, int invalidPayments, bool incomeEnabled, bool hasRates,
                                  bool autopayLocked);
// A refund is allowed with unearned income left or a recent payment (its
// INCOME_DATE not before the newest income transaction date).
bool RefundAllowed(const std::optional<TPaymentRow>& last, TDateTime newestIncomeDate, Currency balance);
