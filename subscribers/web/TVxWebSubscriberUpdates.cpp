// A web payment's changes to its subscriber (see TVxWebSubscriberUpdates.h).
#include "subscribers/web/TVxWebSubscriberUpdates.h"

#include "foundation/text/VxDateTime.h"
#include "subscribers/rates/TRateGroup.h"

using namespace webinfo;

TVxWebSubscriberUpdates::TVxWebSubscriberUpdates(TVxFBDatabase& db, TVxFBTransaction& tr)
    : findWebId_(db, tr), readRate_(db, tr), writeRate_(db, tr), readAutopay_(db, tr), writeAutopay_(db, tr)
{
    findWebId_.SetSQL("select ADDRESS_ID from TBL_ADDRESS where WEB_ID = :WEB_ID");
    readRate_.SetSQL("select RATE_ID, AUTOPAY, AUTOPAY_FREQUENCY_ID, NOTICE_TYPE_ID, AUTOPAY_PAYMENT_DATE, "
                     "AUTOPAY_PAYMENT_CODE_ID from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    writeRate_.SetSQL("update TBL_ADDRESS set RATE_ID = :RATE_ID, AUTOPAY = :AUTOPAY, AUTOPAY_FREQUENCY_ID = "
                      ":AUTOPAY_FREQUENCY_ID, NOTICE_TYPE_ID = :NOTICE_TYPE_ID, AUTOPAY_PAYMENT_DATE = "
                      ":AUTOPAY_PAYMENT_DATE, AUTOPAY_PAYMENT_CODE_ID = :AUTOPAY_PAYMENT_CODE_ID "
                      "where ADDRESS_ID = :ADDRESS_ID");
    readAutopay_.SetSQL("select AUTOPAY, AUTOPAY_PAYMENT_DATE from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    writeAutopay_.SetSQL("update TBL_ADDRESS set AUTOPAY_PAYMENT_DATE = :AUTOPAY_PAYMENT_DATE "
                         "where ADDRESS_ID = :ADDRESS_ID");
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
    TVxFBValue autopay = readRate_.FieldByName("AUTOPAY").Value();
    TVxFBValue frequency = readRate_.FieldByName("AUTOPAY_FREQUENCY_ID").Value();
    TVxFBValue notice = readRate_.FieldByName("NOTICE_TYPE_ID").Value();
    TVxFBValue nextDate = readRate_.FieldByName("AUTOPAY_PAYMENT_DATE").Value();
    TVxFBValue code = readRate_.FieldByName("AUTOPAY_PAYMENT_CODE_ID").Value();
    readRate_.Close();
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
    writeRate_.ParamByName("RATE_ID").SetValue(rate);
    writeRate_.ParamByName("AUTOPAY").SetValue(autopay);
    writeRate_.ParamByName("AUTOPAY_FREQUENCY_ID").SetValue(frequency);
    writeRate_.ParamByName("NOTICE_TYPE_ID").SetValue(notice);
    writeRate_.ParamByName("AUTOPAY_PAYMENT_DATE").SetValue(nextDate);
    writeRate_.ParamByName("AUTOPAY_PAYMENT_CODE_ID").SetValue(code);
    writeRate_.ParamByName("ADDRESS_ID").SetValue(info[pAddressID]);
    writeRate_.ExecQuery();
    writeRate_.Close();
}

void TVxWebSubscriberUpdates::ApplyWebAutopay(const TVxWebPaymentInfo& info)
{
    readAutopay_.ParamByName("ADDRESS_ID").SetValue(info[pAddressID]);
    readAutopay_.ExecQuery();
    const bool moves = !readAutopay_.Eof() && readAutopay_.FieldByName("AUTOPAY").AsFlag() &&
                       !readAutopay_.FieldByName("AUTOPAY_PAYMENT_DATE").IsNull();
    const TDateTime next = moves ? AddMonthsClamped(1, readAutopay_.FieldByName("AUTOPAY_PAYMENT_DATE").AsDateTime()) : 0;
    readAutopay_.Close();
    if (!moves) return;
    writeAutopay_.ParamByName("AUTOPAY_PAYMENT_DATE").SetAsDate(next);
    writeAutopay_.ParamByName("ADDRESS_ID").SetValue(info[pAddressID]);
    writeAutopay_.ExecQuery();
    writeAutopay_.Close();
}
