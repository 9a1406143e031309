// The close's automatic payments: one payment for every active subscriber
// on automatic payment whose next payment date has come, posted as the
// payment dialog posts one, in the close's transaction (see
// CloseSubscriberSteps.h).
#include "closeissue/run/CloseSubscriberSteps.h"
#include "closeissue/run/CloseWriteGroups.h"
#include "closeissue/run/TCloseRun.h"
#include "session/seams/VxStatusProgress.h"
#include "foundation/text/VxDateTime.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/ui/MessageBox.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/VxMainConfig.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <QClipboard>
#include <QGuiApplication>

#include <array>
#include <map>
#include <optional>
#include <vector>

namespace closeissue {

namespace {

struct TRateTerm {
    std::optional<int> length;
    Currency rate;
    Currency tax;
};
using TRateTerms = std::array<TRateTerm, 4>;

struct TDueSubscriber {
    int addressId = 0;
    TDateTime paymentDate = 0;
    int paymentCode = 0;
    int frequency = 0;
    std::optional<int> rateId;
    std::optional<Currency> taxFactor;
};

std::map<int, TRateTerms> ReadRates(TPdmList& list)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select * from TBL_RATE");
    q.ExecQuery();
    std::map<int, TRateTerms> rates;
    for (; !q.Eof(); q.Next()) {
        TRateTerms& terms = rates[q.FieldByName("RATE_ID").AsInteger()];
        for (std::size_t n = 0; n < terms.size(); ++n) {
            const std::string suffix = "_" + std::to_string(n + 1);
            const TVxFBField length = q.FieldByName("TERM_LENGTH" + suffix);
            const TVxFBField rate = q.FieldByName("TERM_RATE" + suffix);
            const TVxFBField tax = q.FieldByName("TERM_TAX" + suffix);
            if (!length.IsNull()) terms[n].length = length.AsInteger();
            if (!rate.IsNull()) terms[n].rate = rate.AsCurrency();
            if (!tax.IsNull()) terms[n].tax = tax.AsCurrency();
        }
    }
    q.Close();
    return rates;
}

// Months of one payment by frequency, from the program database's lookup.
std::map<int, int> ReadFrequencies()
{
    std::map<int, int> months;
    if (!dmProgram) return months;
    TVxFBDataSet& lookup = dmProgram->DataSet("fdsLookupAutopayFrequency");
    const bool wasOpen = lookup.Active();
    if (!wasOpen) lookup.Open();
    for (lookup.First(); !lookup.Eof(); lookup.Next()) {
        const TVxFBField length = lookup.FieldByName("AUTOPAY_TERM_LENGTH");
        months[lookup.FieldByName("AUTOPAY_FREQUENCY_ID").AsInteger()] = length.IsNull() ? 0 : length.AsInteger();
    }
    if (!wasOpen) lookup.Close();
    return months;
}

std::vector<TDueSubscriber> SelectDue(TPdmList& list, TDateTime closeDate)
{
    TVxFBQuery q(list.dbcList, list.ibtList);
    q.SetSQL("select ADDRESS_ID, AUTOPAY_PAYMENT_DATE, AUTOPAY_PAYMENT_CODE_ID, AUTOPAY_FREQUENCY_ID, RATE_ID, TAX_AMOUNT "
             "from TBL_ADDRESS where NP_STATUS_ID = 1 and AUTOPAY = 'T' and AUTOPAY_PAYMENT_DATE <= :close_date "
             "order by ADDRESS_ID");
    q.ParamByName("close_date").SetAsDate(DateOf(closeDate));
    q.ExecQuery();
    std::vector<TDueSubscriber> due;
    for (; !q.Eof(); q.Next()) {
        TDueSubscriber s;
        s.addressId = q.Fields(0).AsInteger();
        s.paymentDate = q.Fields(1).AsDateTime();
        s.paymentCode = q.Fields(2).IsNull() ? 0 : q.Fields(2).AsInteger();
        s.frequency = q.Fields(3).IsNull() ? 0 : q.Fields(3).AsInteger();
        if (!q.Fields(4).IsNull()) s.rateId = q.Fields(4).AsInteger();
        if (!q.Fields(5).IsNull()) s.taxFactor = q.Fields(5).AsCurrency();
        due.push_back(s);
    }
    q.Close();
    return due;
}

void LogStart(TCloseRun& run, bool districts)
{
    run.LogDebug("Attempting to post Autopay payments.");
    run.LogDebug(run.Cache().earnedIncomeEnabled ? "Earned Income is enabled." : "Earned Income is disabled.");
    run.LogDebug(districts ? "Tax Districts are enabled." : "Tax Districts are disabled.");
    run.LogDebug("The Newspaper Date is " + NewspaperCloseDate + ".");
    run.LogDebug("The Last Close Issue Date is " + GetConfigString("List.LastCloseIssueDate") + ".");
    run.LogDebug("The saved Last Promotional Rate ID is " + GetConfigString("User.LastPromotionalRateID") + ".");
    run.LogDebug("The saved Last Rate ID is " + GetConfigString("User.LastRate") + ".");
    run.LogDebug("The saved Last Payment Date is " + GetConfigString("User.LastPaymentDate") + ".");
    run.LogDebug("The saved Last Payment Type ID is " + GetConfigString("User.LastPaymentType") + ".");
}

struct TAutopayCounts {
    int due = 0;
    int posted = 0;
    int misconfigured = 0;
    int zeroTerms = 0;
};

std::string ErrorText(const std::vector<std::string>& errors, const TAutopayCounts& c)
{
    std::string text = "An error occurred during Autopay payment processing.\r\n";
    for (const std::string& line : errors) text += "\r\n" + line;
    if (c.zeroTerms > 0) {
        if (!errors.empty()) text += "\r\n";
        text += "\r\n" + std::to_string(c.zeroTerms) + " out of " + std::to_string(c.posted) +
                " payments have a payment term of zero days!\r\n\r\n"
                "Please send your log files to Vextorial (using Help | Send Log Files to Vextorial) and contact "
                "Vextorial Client Solutions (see Help | Contact Information) to report the zero payment term error.";
    }
    return text + "\r\n\r\nChoose OK to continue Close Issue or choose Cancel to stop. "
                  "In both cases this message will be copied to the clipboard for pasting.";
}

// The next payment date of a posted subscriber, one statement for the run.
class TNextPaymentDate {
public:
    explicit TNextPaymentDate(TPdmList& list) : q_(list.dbcList, list.ibtList)
    {
        q_.SetSQL("update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = :payment_date where ADDRESS_ID = :address_id");
    }
    void Move(int addressId, TDateTime date)
    {
        q_.ParamByName("payment_date").SetAsDate(date);
        q_.ParamByName("address_id").SetAsInteger(addressId);
        q_.ExecQuery();
        q_.Close();
    }

private:
    TVxFBQuery q_;
};

}  // namespace

Currency AutopayAmount(Currency termRate, bool useDistricts, std::optional<Currency> taxFactor, Currency termTax)
{
    if (!useDistricts) return termRate + termTax;
    if (!taxFactor) return termRate;
    // Cents, halves away from zero.
    const std::int64_t raw = (termRate * *taxFactor).Raw();
    std::int64_t cents = raw / 100;
    const std::int64_t rest = raw % 100;
    if (rest >= 50) ++cents;
    if (rest <= -50) --cents;
    return termRate + Currency::FromRaw(cents * 100);
}

int PostAutopayPayments(TCloseRun& run)
{
    if (!GetConfigBool("List.Autopay.Autopost")) return 0;
    TPdmList& list = *run.List;
    const bool districts = GetConfigBool("List.Tax.UseDistricts");
    const std::vector<TDueSubscriber> due = SelectDue(list, StrToDateTimeUS(NewspaperCloseDate));
    if (!due.empty()) LogStart(run, districts);
    const std::map<int, int> frequencies = ReadFrequencies();
    const std::map<int, TRateTerms> rates = ReadRates(list);

    TPdmAddPayment module(&list);
    TPaymentEntry entry(module);
    entry.CommitPosting = false;
    module.KeepLookups = true;
    TNextPaymentDate nextDate(list);
    entry.Error = [&run](const std::string& line) { run.LogError(line); };
    TAutopayCounts counts;
    std::vector<std::string> errors;
    // The initials by which the undo knows the close's own payments.
    const std::string& initials = CloseWriteGroups().autopay.initials;
    for (const TDueSubscriber& s : due) {
        ++counts.due;
        if (run.RunProgress()) run.RunProgress()->AddInformation("Autopay - count: " + std::to_string(counts.due));
        const std::string id = std::to_string(s.addressId);
        // Every subscriber due and not posted is named with the reason.
        const auto rate = s.rateId ? rates.find(*s.rateId) : rates.end();
        if (rate == rates.end()) {
            errors.push_back(s.rateId && *s.rateId > 0
                                 ? "Subscriber " + id + "'s rate " + std::to_string(*s.rateId) +
                                       " was removed; the Autopay payment was not posted."
                                 : "Subscriber " + id + " has no rate; the Autopay payment was not posted.");
            continue;
        }
        const auto frequency = frequencies.find(s.frequency);
        const int months = frequency == frequencies.end() ? 0 : frequency->second;
        Currency amount;
        for (const TRateTerm& term : rate->second)
            if (term.length && *term.length == months) {
                amount = AutopayAmount(term.rate, districts, s.taxFactor, term.tax);
                break;
            }
        if (amount == Currency()) {
            errors.push_back("Subscriber " + id + " has a misconfigured Autopay rate.");
            ++counts.misconfigured;
            continue;
        }
        const TPostPaymentResult result = entry.PostPayment(s.addressId, s.paymentCode, amount, initials, s.paymentDate, false, 0);
        // A refused payment keeps its date: it is due again at the next close.
        if (!result.Posted) {
            errors.push_back("Subscriber " + id + ": the Autopay payment was not posted. " + result.Reason);
            continue;
        }
        ++counts.posted;
        nextDate.Move(s.addressId, AddMonthsClamped(months, s.paymentDate));
        if (result.TermDays == 0) ++counts.zeroTerms;
    }
    run.LogDebug("Subscribers configured for Autopay and due for a payment count: " + std::to_string(counts.due));
    run.LogDebug("Missing Autopay rate count: " + std::to_string(counts.misconfigured));
    run.LogDebug("Autopay payments posted count: " + std::to_string(counts.posted));
    run.LogDebug("Zero payment term error count: " + std::to_string(counts.zeroTerms));

    if (!errors.empty() || counts.zeroTerms > 0) {
        const std::string text = ErrorText(errors, counts);
        run.LogError(text);
        if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        if (!run.SkipPrompts &&
            vxui::MessageDlgWithDefault(text, vxui::MsgDlgType::mtError, vxui::mbOKCancel, vxui::mrCancel, run.Owner) !=
                vxui::mrOk) {
            run.SetRunState(2);
            return 0;
        }
    }
    if (run.RunState() == 2) return 0;
    return counts.posted > 0 ? counts.posted : 1;
}

}  // namespace closeissue
