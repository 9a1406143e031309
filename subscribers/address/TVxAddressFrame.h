// TVxAddressFrame: what the delivery-address frame and the bill-to frame
// share: the address edits under a field-name prefix ("" or "BILL_"), the
// CASS picture and word, the CASS check after each edit, the web CASS
// lookup ("CASS:") and the "Mailing Information" link.
#pragma once

#include <QFrame>

#include <memory>
#include <string>

class QAction;
class QGridLayout;
class QLabel;
class QPushButton;
class TPVxDBPhoneEdit;
class TPVxDBStateEdit;
class TPVxDBTextEdit;
class TPVxDBZIPEdit;
class TPVxStatusDialog;
class TVxFBDataSet;
class TVxIncountyCheck;
class VxDataAwareEdit;
struct TCassTransfer;

class TVxAddressFrame : public QFrame {
public:
    TVxAddressFrame(const std::string& prefix, bool requireEditState, QWidget* parent);
    ~TVxAddressFrame() override;

    void SetIncountyCheck(TVxIncountyCheck* check) { incounty_ = check; }
    // The CASS check of the five address edits: an edit that changed them
    // resets the address's CASS data; texts as before (or a swap running)
    // only show the status.
    void CheckCASS();
    // The web CASS lookup of the edits' address.
    void actCASSExecute();
    // Its end (main thread).
    void CassLookupDone(const TCassTransfer& transfer);
    void lblMailingInfoClick();
    bool Loaded() const { return loaded_; }
    bool LookupRunning() const { return lookupRunning_; }

    // The caption of the mailing information for this address.
    virtual std::string MailingCaption() const = 0;

protected:
    void BuildAddressRows(QGridLayout* grid, int firstRow);
    void BindEdits();
    void UnbindEdits();
    void RememberTexts();
    bool TextsAsRemembered() const;
    void ShowStatus();
    void ShowNoStatus();
    TVxFBDataSet* Record() const;
    // Runs each required edit's change handler (its colour).
    void ColourRequired();

    std::string prefix_;
    bool requireEditState_;
    bool loading_ = false;
    bool loaded_ = false;
    bool swapping_ = false;
    bool lookupRunning_ = false;
    TVxIncountyCheck* incounty_ = nullptr;
    std::string lastTexts_[5];

    TPVxDBTextEdit* teName2_ = nullptr;
    TPVxDBTextEdit* teAddr1_ = nullptr;
    TPVxDBTextEdit* teAddr2_ = nullptr;
    TPVxDBTextEdit* teCity_ = nullptr;
    TPVxDBStateEdit* teState_ = nullptr;
    TPVxDBZIPEdit* teZip_ = nullptr;
    TPVxDBTextEdit* teCountry_ = nullptr;
    TPVxDBPhoneEdit* tePhone_ = nullptr;
    QLabel* imgCass_ = nullptr;
    QLabel* lblCassStatus_ = nullptr;
    QAction* actCASS_ = nullptr;
    QPushButton* btnCass_ = nullptr;
    QLabel* lblMailingInfo_ = nullptr;
    // The lookup's progress dialog, made by the first lookup and kept.
    std::unique_ptr<TPVxStatusDialog> lookupDialog_;
};
