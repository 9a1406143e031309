// The guarded write of a subscriber row (see TVxSubscriberRowWrite.h).
#include "subscribers/record/TVxSubscriberRowWrite.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBQuery.h"

TVxSubscriberRowWrite::TVxSubscriberRowWrite(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId)
    : db_(db), tr_(tr), addressId_(addressId), update_("TBL_ADDRESS", "ADDRESS_ID", TVxFBValue::FromInt(addressId))
{
}

void TVxSubscriberRowWrite::Change(const std::string& column, const TVxFBValue& read, const TVxFBValue& wanted)
{
    update_.Change(column, read, wanted);
    if (read == wanted) return;
    columns_.push_back(column);
    read_.push_back(read);
}

void TVxSubscriberRowWrite::Write()
{
    if (update_.Execute(db_, tr_)) return;
    throw EVxFBRowChanged(SubscriberWriteRefusedText(ChangedSinceRead()));
}

std::vector<std::string> TVxSubscriberRowWrite::ChangedSinceRead()
{
    // Compared by the engine, which knows each column's type.
    std::string tests;
    for (std::size_t i = 0; i < columns_.size(); ++i)
        tests += (i ? ", " : "") + std::string("iif(") + columns_[i] + " is not distinct from :R" + std::to_string(i) +
                 ", 0, 1)";
    TVxFBQuery q(db_, tr_);
    q.SetSQL("select " + tests + " from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    for (std::size_t i = 0; i < columns_.size(); ++i) q.ParamByName("R" + std::to_string(i)).SetValue(read_[i]);
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId_);
    q.ExecQuery();
    std::vector<std::string> changed;
    for (std::size_t i = 0; !q.Eof() && i < columns_.size(); ++i)
        if (q.Fields(static_cast<int>(i)).AsInteger() != 0) changed.push_back(columns_[i]);
    q.Close();
    return changed;
}

std::vector<TVxFBValue> TVxSubscriberRowWrite::Read(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId,
                                                    const std::vector<std::string>& columns)
{
    std::string list;
    for (const std::string& column : columns) list += (list.empty() ? "" : ", ") + column;
    TVxFBQuery q(db, tr);
    q.SetSQL("select " + (list.empty() ? std::string("ADDRESS_ID") : list) +
             " from TBL_ADDRESS where ADDRESS_ID = :ADDRESS_ID");
    q.ParamByName("ADDRESS_ID").SetAsInteger(addressId);
    q.ExecQuery();
    if (q.Eof()) {
        q.Close();
        throw EVxFBRowChanged(SubscriberWriteRefusedText({}));
    }
    std::vector<TVxFBValue> values;
    for (std::size_t i = 0; i < columns.size(); ++i) values.push_back(q.Fields(static_cast<int>(i)).Value());
    q.Close();
    return values;
}

void TVxSubscriberRowWrite::MoveExpiration(TVxFBDatabase& db, TVxFBTransaction& tr, int addressId, int days)
{
    const TVxFBValue now = Read(db, tr, addressId, {"RENEWAL_DATE"}).front();
    if (now.IsNull() || days == 0) return;
    TVxSubscriberRowWrite write(db, tr, addressId);
    write.Change("RENEWAL_DATE", now, TVxFBValue::FromDate(now.AsDateTime() + days));
    write.Write();
}

std::string SubscriberWriteRefusedText(const std::vector<std::string>& changed)
{
    // Worded as the subscriber screen's box.
    if (changed.empty())
        return "This subscriber was deleted or changed by another user while you had it open, so this change was "
               "not saved.";
    std::string text = "This subscriber was changed by another user while you had it open, so this change was not "
                       "saved.\r\n\nThe other user changed:";
    for (std::size_t i = 0; i < changed.size(); ++i) text += (i ? ", " : " ") + changed[i];
    return text + ".\r\n\nThe subscriber is shown as it now stands; check it and enter the change again.";
}
