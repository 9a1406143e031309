// TVxSubscriberService: the subscribers' part of the main window. It puts
// the finder frame on the Subscribers tab, binds it to the process-wide
// search module when a list opens, keeps its layouts, and opens the
// subscriber screen from it. The program registers one at start-up.
#pragma once

#include "session/seams/VxNeighbourServices.h"
#include "subscribers/payments/VxPaymentEntry.h"

#include <memory>

class TPfrFindAddress;
class TPdmFindAddress;

class TVxSubscriberService : public ISubscriberService {
public:
    TVxSubscriberService();
    ~TVxSubscriberService() override;

    void ResetFinder(QWidget* tab) override;
    void ListOpened(const std::string& listName) override;
    void ListClosing() override;
    void FocusFinder() override;
    void ResetLayout() override;
    void SetBanded(bool on) override;
    void PostWebPayments() override;
    bool RecalculateRenewalDates() override;

    TPfrFindAddress* Finder() const { return finder_; }

    // Test > Post a Payment: 25.00 with code 2 for subscriber 1, posted as
    // the unattended postings do ("@@", now, no promotional rate) and
    // committed; the finder searches again. A refusal is shown with its reason.
    TPostPaymentResult TestPostPayment();

private:
    void Embed(QWidget* tab);
    // Task > Receive Payments: the payment dialog in batch mode.
    static void ReceivePayments();

    TPfrFindAddress* finder_ = nullptr;
};

// The process-wide search module of the main window's finder.
extern TPdmFindAddress* PdmFindAddress;
