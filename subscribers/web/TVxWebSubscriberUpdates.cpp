// A web payment's changes to its subscriber (see TVxWebSubscriberUpdates.h).
#include "subscribers/web/TVxWebSubscriberUpdates.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/rates/TRateGroup.h"
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include <vector>

using namespace webinfo;

TVxWebSubscriberUpdates::TVxWebSubscriberUpdates(TVxFBDatabase& db, TVxFBTransaction& tr)
    : db_(db), tr_(tr), findWebId_(db, tr), readRate_(db, tr), readAutopay_(db, tr)
{
    findWebId_.SetSQL("select ADDRESS_ID from TBL_ADDRESS where WEB_ID = :WEB_ID");
    readRate_.SetSQL("select RATE_ID, AUTOPAY, AUTOPAY_FREQUENCY_ID, NOTICE_TYPE_ID, AUTOPAY_PAYMENT_DATE, "
                     "AUTOPAY_PAYMENT_CODE_ID from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    readAutopay_.SetSQL("select AUTOPAY, AUTOPAY_PAYMENT_DATE from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
}

bool TVxWebSubscriberUpdates::FindByWebID(TVxWebPaymentInfo& info)
{
    findWebId_.ParamByName("WEB_ID").SetValue(info[pWebID]);
    findWebId_.ExecQuery();
    const bool found = !findWebId_.Eof();
    if (found) info[pAddressID] = findWebId_.Fields(0).Value();
    findWebId_.Close();
    return found;
}

void TVxWebSubscriberUpdates::ApplyWebChanges(const TVxWebPaymentInfo& info)
{
    const TVxFBValue& rate = info[pRate];
    if (rate.IsNull()) return;
    readRate_.ParamByName("ADDRESS_ID").SetValue(info[pAddressID]);
    readRate_.ExecQuery();
    if (readRate_.Eof() || rate.AsInteger() == readRate_.FieldByName("RATE_ID").AsInteger()) {
        readRate_.Close();
        return;
    }
    const bool wasAutopay = IsAutopayRate(readRate_.FieldByName("RATE_ID").AsInteger());
    const char* columns[] = {"RATE_ID", "AUTOPAY", "AUTOPAY_FREQUENCY_ID", "NOTICE_TYPE_ID", "AUTOPAY_PAYMENT_DATE",
                             "AUTOPAY_PAYMENT_CODE_ID"};
    std::vector<TVxFBValue> read;
    for (const char* column : columns) read.push_back(readRate_.FieldByName(column).Value());
    readRate_.Close();
    std::vector<TVxFBValue> wanted = read;
    TVxFBValue& autopay = wanted[1];
    TVxFBValue& frequency = wanted[2];
    TVxFBValue& notice = wanted[3];
    TVxFBValue& nextDate = wanted[4];
    TVxFBValue& code = wanted[5];
    wanted[0] = rate;
    if (IsAutopayRate(rate.AsInteger())) {
        if (!wasAutopay) {
            autopay = TVxFBValue::FromFlag(true);
            frequency = TVxFBValue::FromInt(1);
            notice = TVxFBValue::FromInt(3);
            if (nextDate.IsNull()) nextDate = info[pTransactionDate];
        }
        code = info[pPaymentCodeID];
    } else if (wasAutopay) {
        autopay = TVxFBValue::FromFlag(false);
        notice = TVxFBValue::FromInt(1);
    }
    TVxSubscriberRowWrite write(db_, tr_, info[pAddressID].AsInteger());
    for (std::size_t i = 0; i < read.size(); ++i) write.Change(columns[i], read[i], wanted[i]);
    write.Write();
}

void TVxWebSubscriberUpdates::ApplyWebAutopay(const TVxWebPaymentInfo& info)
{
    readAutopay_.ParamByName("ADDRESS_ID").SetValue(info[pAddressID]);
    readAutopay_.ExecQuery();
    const bool moves = !readAutopay_.Eof() && readAutopay_.FieldByName("AUTOPAY").AsFlag() &&
                       !readAutopay_.FieldByName("AUTOPAY_PAYMENT_DATE").IsNull();
    const TVxFBValue read = moves ? readAutopay_.FieldByName("AUTOPAY_PAYMENT_DATE").Value() : TVxFBValue::Null();
    readAutopay_.Close();
    if (!moves) return;
    TVxSubscriberRowWrite write(db_, tr_, info[pAddressID].AsInteger());
    write.Change("AUTOPAY_PAYMENT_DATE", read, TVxFBValue::FromDate(AddMonthsClamped(1, read.AsDateTime())));
    write.Write();
}
