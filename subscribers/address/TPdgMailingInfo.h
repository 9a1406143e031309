// TPdgMailingInfo ("Mailing Information"): the postal data of one address
// of the subscriber row being edited (prefix "" or "BILL_"), or, when the
// caller gives no row, the list's address-database row of an address id.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <string>

class QGroupBox;
class QLabel;
class TVxFBDataSet;
class TVxPostalTables;

// The texts of the dialog's rows.
struct TMailingInfo {
    std::string CarrierRoute, SubscriberCounty, SubscriberCountyHint, DeliveryCounty, DeliveryCountyHint, InCounty,
        DeliveryPoint, ELot, ELotIndicator, WalkSequence, MasterId, StatusText, StatusNumber, AddressType;
    int CassStatus = 0;
};

// The county name of a key from the postal tables, trimmed, or "(not found)".
std::string CountyNameOrNotFound(const TVxPostalTables& tables, const std::string& key);
// The rows for an address of the record under the prefix.
TMailingInfo MailingInfoOfRecord(TVxFBDataSet& record, const std::string& prefix, const TVxPostalTables& tables,
                                 bool supportMode);

class TPdgMailingInfo : public TPVxDialog {
public:
    explicit TPdgMailingInfo(QWidget* parent = nullptr);
    ~TPdgMailingInfo() override;

    void SetCaption(const std::string& caption) { caption_ = caption; }
    void SetRecord(TVxFBDataSet* record, const std::string& prefix)
    {
        record_ = record;
        prefix_ = prefix;
    }
    void SetAddressId(int id) { addressId_ = id; }

    // The show step: fills the rows, then forgets the inputs.
    void FormShow();
    const TMailingInfo& Shown() const { return shown_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    TMailingInfo FromAddressDatabase();
    void Display();

    std::string caption_;
    TVxFBDataSet* record_ = nullptr;
    std::string prefix_;
    int addressId_ = 0;
    TMailingInfo shown_;
    QGroupBox* group_ = nullptr;
    QLabel* values_[13] = {};
    QLabel* imgCass_ = nullptr;
};

extern TPdgMailingInfo* dgMailingInfo;
