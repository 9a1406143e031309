// TpdgSPCForm ("Special PostalOne! Cancel"): the support modes' manual
// cancel of one Periodicals mailing group by its Job ID and Mailing Group ID.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;

class TpdgSPCForm : public QDialog {
public:
    explicit TpdgSPCForm(QWidget* owner = nullptr);

    QLineEdit* edJobID = nullptr;
    QLineEdit* edMailingGroupID = nullptr;

    // Shows the form with both fields empty; false on Cancel.
    bool Ask(std::string& jobID, std::string& mailingGroupID);
};
