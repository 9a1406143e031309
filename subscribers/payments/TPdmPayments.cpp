// The payments of one subscriber (see TPdmPayments.h).
#include "subscribers/payments/TPdmPayments.h"

#include "base/VxException.h"
#include "foundation/data/TVxDataSource.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "session/list/TPdmList.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <cstdio>

namespace {

// Where a refused change goes back to when other changes are pending.
constexpr const char* kChangeSavepoint = "PAYMENT_HISTORY_CHANGE";

// Runs one statement that returns no rows, in the caller's transaction. ChangeRow uses it for its
// savepoint statements, which must run in the very transaction whose changes they mark or take
// back.
void Execute(TVxFBDatabase& db, TVxFBTransaction& tr, const std::string& sql)
{
    TVxFBQuery q(db, tr);
    q.SetSQL(sql);
    q.ExecQuery();
    q.Close();
}

}  // namespace

// Nothing is opened here: the transaction, reader, dataset and controller are each created on
// first use. Without a list, the global dmList is looked up at every call, so it need not exist
// yet at construction.
TPdmPayments::TPdmPayments(TPdmList* list) : list_(list) {}

TPdmPayments::~TPdmPayments()
{
    // The controller and the dataset go before their transaction.
    events_.reset();
    payments_.reset();
    // Changes still pending when the object goes are rolled back, not committed. The pointer is
    // null when nothing was ever read, since ibtPayments creates the transaction on demand.
    if (transaction_ && transaction_->InTransaction()) transaction_->Rollback();
}

TPdmList& TPdmPayments::List() const { return list_ ? *list_ : *dmList; }

TVxFBTransaction& TPdmPayments::ibtPayments()
{
    // The reader is bound to the same transaction, so the payments it reads include the changes
    // still pending there.
    if (!transaction_) transaction_ = std::make_unique<TVxFBTransaction>(List().dbcList);
    if (!reader_) {
        reader_ = std::make_unique<TPdmAddPayment>(&List());
        reader_->UseTransaction(transaction_.get());
    }
    return *transaction_;
}

std::vector<TPaymentRow> TPdmPayments::Payments(int addressId)
{
    TVxFBQuery q(List().dbcList, ibtPayments());
    q.SetSQL("select PAYMENT_ID from TBL_PAYMENT where ADDRESS_ID = :ADDRESS_ID and coalesce(DELETED, 'F') = 'F' and "
             "(PAYMENT_CODE_ID < 41 or PAYMENT_CODE_ID > 95) order by DATE_FILED desc, PAYMENT_ID desc");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    std::vector<int> ids;
    // The ids are gathered first and the query closed before the reader runs its own reads, so no
    // two reads overlap in this transaction.
    for (; !q.Eof(); q.Next()) ids.push_back(q.Fields(0).AsInteger());
    q.Close();
    std::vector<TPaymentRow> rows;
    for (int id : ids) rows.push_back(*reader_->ReadPayment(id));
    return rows;
}

std::optional<TPaymentRow> TPdmPayments::LastPayment(int addressId)
{
    // Building the query calls ibtPayments, which also creates reader_; the read at the end relies
    // on that.
    TVxFBQuery q(List().dbcList, ibtPayments());
    q.SetSQL("select first 1 PAYMENT_ID from TBL_PAYMENT where ADDRESS_ID = :ADDRESS_ID and "
             "coalesce(DELETED, 'F') <> 'T' and (PAYMENT_CODE_ID between 2 and 31 or PAYMENT_CODE_ID in (34, 35)) "
             "order by TRANSACTION_DATE desc, PAYMENT_ID desc");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    // 0 stands for "no payment found", so the query can be closed before the result is decided.
    const int id = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    if (id == 0) return std::nullopt;
    return reader_->ReadPayment(id);
}

TDateTime TPdmPayments::RenewalDate(int addressId)
{
    // Called only for its side effect: it creates reader_ when this is the first use.
    ibtPayments();
    return reader_->ReadSubscriber(addressId).RenewalDate;
}

TVxFBDataSet& TPdmPayments::fdsPayments()
{
    if (!payments_) {
        payments_ = std::make_unique<TVxFBDataSet>(List().dbcList, ibtPayments());
        payments_->Name = "fdsPayments";
        payments_->SelectSQL =
            "select PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, PAYMENT_TERM, DELETED from TBL_PAYMENT "
            "where ADDRESS_ID = :ADDRESS_ID and coalesce(DELETED, 'F') = 'F' and "
            "(PAYMENT_CODE_ID < 41 or PAYMENT_CODE_ID > 95) order by DATE_FILED desc, PAYMENT_ID desc";
        // Reads by key alone, without the filters of SelectSQL, so a refresh still finds a row
        // that has meanwhile been marked deleted.
        payments_->RefreshSQL = "select PAYMENT_ID, ADDRESS_ID, PAYMENT_CODE_ID, PAYMENT_TERM, DELETED from "
                                "TBL_PAYMENT where PAYMENT_ID = :OLD_PAYMENT_ID";
        // A change is written only over the payment as it was shown.
        payments_->KeyField = "PAYMENT_ID";
        payments_->SetOptimisticEdits("TBL_PAYMENT", "");
    }
    return *payments_;
}

TVxDataEvents& TPdmPayments::Events()
{
    if (!events_) {
        events_ = std::make_unique<TVxDataEvents>();
        // The dataset is created on the transaction before the controller is bound to it, so
        // Events can be called first by any caller.
        fdsPayments();
        events_->SetTransaction(&ibtPayments());
    }
    return *events_;
}

void TPdmPayments::OpenFor(int addressId)
{
    TVxFBDataSet& ds = fdsPayments();
    TVxDataEvents& events = Events();
    // Opening the same subscriber again is a no-op, which keeps the rows as they were shown and
    // the changes pending on them. ChangeRow depends on this: a fresh read here would hide that
    // another user had changed the payment.
    if (ds.Active() && ds.ParamByName("ADDRESS_ID").Value() == TVxFBValue::FromInt(addressId)) return;
    // Changes pending for the previous subscriber are dropped, not applied. A caller that wants to
    // keep them must apply them before moving to another subscriber.
    if (events.Modified()) events.Cancel();
    ds.Close();
    ds.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    events.Open();
}

// Both changes of the history run through here: find the row, mark a savepoint if needed, lock the
// subscriber, edit and post the payment, then move the expiration. The payment and the expiration
// change together or not at all for the two refusals caught below, and nothing is committed here.
void TPdmPayments::ChangeRow(int paymentId, int addressId, const std::function<int(TVxFBDataSet&)>& edit,
                             const std::string& what, const std::string& again)
{
    const std::string refused = "This payment was changed or deleted by another user since it was shown, so " + what +
                                ".\r\n\nThe payment history shows the payments as they now stand.";
    OpenFor(addressId);
    TVxFBDataSet& ds = fdsPayments();
    const TVxFBValue key = TVxFBValue::FromInt(paymentId);
    if (!ds.Locate("PAYMENT_ID", key)) {
        // Filed since the history's rows were read: read them again.
        ds.CloseOpen();
        if (!ds.Locate("PAYMENT_ID", key)) throw EVxFBRowChanged(refused);
    }
    TVxFBDatabase& db = List().dbcList;
    // A refused change leaves the changes pending before it; with none, the
    // transaction ends, so the subscriber is not held meanwhile.
    const bool pending = Events().Modified();
    // With earlier changes pending, only the work since the savepoint is taken back; without them
    // the whole transaction is cancelled. For example, if one deletion is pending and a second is
    // refused, the first stays pending.
    auto undo = [&] {
        if (ds.State() != TVxDataSetState::dsBrowse) ds.Cancel();
        if (!pending) {
            Events().Cancel();
            return;
        }
        Execute(db, ibtPayments(), "rollback to savepoint " + std::string(kChangeSavepoint));
        // The rollback acts on the database only, so the row is read again to stop the dataset
        // showing values that no longer stand.
        ds.Refresh();
        VxDataSetChanged(ds);
    };
    // Set before the lock and the edit, so that undo covers both. The fixed name can be used for
    // each change, because in Firebird a new savepoint replaces an earlier one of the same name.
    if (pending) Execute(db, ibtPayments(), "savepoint " + std::string(kChangeSavepoint));
    try {
        // The subscriber first, as every road that changes it.
        TVxSubscriberRowWrite::Lock(db, ibtPayments(), addressId);
        ds.Edit();
        VxDataSetChanged(ds);
        // The callback must read the shown term before it sets new values, as its result is the
        // number of days to move.
        const int shift = edit(ds);
        ds.Post();
        VxDataSetChanged(ds);
        // Comes after Post, so a payment refused as changed never moves the expiration. A shift of
        // 0, as when the new term equals the old, needs no move.
        if (shift != 0) TVxSubscriberRowWrite::MoveExpiration(db, ibtPayments(), addressId, shift);
    } catch (const EVxSubscriberBusy& e) {
        undo();
        throw e.Telling(what + ". " + again);
    } catch (const EVxFBRowChanged&) {
        undo();
        throw EVxFBRowChanged(refused);
    }
}

void TPdmPayments::DeletePayment(int paymentId, int addressId)
{
    // A payment with a term of 30 gives a shift of -30: the days it had added are taken off again.
    ChangeRow(
        paymentId, addressId,
        [](TVxFBDataSet& ds) {
            const int term = ds.FieldByName("PAYMENT_TERM").AsInteger();
            ds.FieldByName("DELETED").SetValue(TVxFBValue::FromString("T"));
            return -term;
        },
        "the payment was not deleted", "Delete it again.");
}

void TPdmPayments::ChangeTerm(int paymentId, int term, int addressId)
{
    // Only the difference is moved: from a term of 30 to 90 the shift is 60, from 90 to 30 it is
    // -60.
    ChangeRow(
        paymentId, addressId,
        [term](TVxFBDataSet& ds) {
            const int shown = ds.FieldByName("PAYMENT_TERM").AsInteger();
            ds.FieldByName("PAYMENT_TERM").SetValue(TVxFBValue::FromInt(term));
            return term - shown;
        },
        "the payment's term was not changed", "Change it again.");
}

bool CanDeletePayment(int codeId, bool supportMode)
{
    if (codeId >= 1 && codeId <= 30) return true;
    if (codeId == 34 || codeId == 35) return true;
    return codeId == 97 && supportMode;
}

std::string DeletePaymentQuestion(const TPaymentRow& row)
{
    char amount[32];
    std::snprintf(amount, sizeof amount, "%8.2f", row.Amount.ToDouble());
    std::string text = amount;
    // The format pads to eight characters, so 12.50 arrives with three leading spaces; they are
    // cut so that the amount follows the dollar sign directly.
    text.erase(0, text.find_first_not_of(' '));
    return "Are you sure you want to delete this payment in the amount of $" + text + " dated " +
           DateToStrUS(row.TransactionDate) + " for a " + std::to_string(row.PaymentTerm.value_or(0)) +
           " day term filed on " + DateToStrUS(row.DateFiled) + "?";
}

// The checks are ranked: missing user codes are reported before invalid payments, so one message
// appears at a time. When Autopay locks the subscriber, all three actions stay false with an empty
// Error, so the frame disables them without a message box.
TPaymentActions PaymentActionsFor(int userCodes, int invalidPayments, bool incomeEnabled, bool hasRates,
                                  bool autopayLocked)
{
    TPaymentActions actions;
    if (userCodes == 0) {
        actions.Error = "You have not defined any payment codes in the range 2-30.\r\n\nYou will not be able to make "
                        "payments, adjustments, or refunds.";
    } else if (invalidPayments > 0) {
        actions.Error = "This subscriber has an invalid payment record.\r\n\nYou will not be able to make payments, "
                        "adjustments, or refunds.";
    } else if (!autopayLocked) {
        actions.Payment = actions.Adjustment = true;
        // Refunds need both the earned-income bookkeeping and at least one rate; payments and
        // adjustments do not.
        actions.Refund = incomeEnabled && hasRates;
    }
    return actions;
}

bool RefundAllowed(const std::optional<TPaymentRow>& last, TDateTime newestIncomeDate, Currency balance)
{
    // A date of 0 means none and never counts as recent. With a newest income date of 45000, a
    // last payment with income date 45000 or 45010 is recent, and one with 44990 is not; that one
    // needs a balance above zero.
    const bool recent = last && last->IncomeDate != 0 && newestIncomeDate != 0 && newestIncomeDate <= last->IncomeDate;
    return balance > Currency() || recent;
}
