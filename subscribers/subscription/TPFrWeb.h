// TPFrWeb ("Web" tab): the subscriber's web account: user name, password,
// a web renewal date of its own, the web id (shown only) and the external
// auto-renew id.
#pragma once

#include <QFrame>

class QLabel;
class QLineEdit;

class TPFrWeb : public QFrame {
public:
    explicit TPFrWeb(QWidget* parent = nullptr);

    void Load();
    void Unload();
    // Revalidates the renewal date (when the tab is shown).
    void ValidateRenewalDate();
    bool RenewalDateValid() const { return renewalValid_; }

private:
    bool loaded_ = false;
    bool renewalValid_ = true;
    QLineEdit* teUserName_ = nullptr;
    QLineEdit* tePassword_ = nullptr;
    QLineEdit* teRenewalDate_ = nullptr;
    QLabel* lblWebId_ = nullptr;
    QLineEdit* teExtraId_ = nullptr;
};
