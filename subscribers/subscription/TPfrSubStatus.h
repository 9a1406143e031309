// TPfrSubStatus: the status panel of the subscriber screen: one centred,
// coloured line summing up the subscriber (VxSubscriptionStatus.h), hidden
// until shown.
#pragma once

#include "subscribers/subscription/VxSubscriptionStatus.h"

#include <QFrame>

class QLabel;
class TvxLogger;

class TPfrSubStatus : public QFrame {
public:
    explicit TPfrSubStatus(QWidget* parent = nullptr);

    // The line of the subscriber screen's record, with the list's settings.
    void ShowStatus(TvxLogger* logger);
    // The line of a subscriber as the list holds it (the payment dialog).
    void ShowStatusOf(int addressId, TvxLogger* logger);
    void ClearStatus();
    // Shows a computed line (ShowStatus's last step).
    void ShowLine(const TSubscriptionStatusLine& line);
    const TSubscriptionStatusLine& Shown() const { return shown_; }
    std::string LabelText() const;

private:
    void ShowFacts(const TSubscriptionFacts& facts, TvxLogger* logger);

    QLabel* lblStatus_ = nullptr;
    TSubscriptionStatusLine shown_;
};
