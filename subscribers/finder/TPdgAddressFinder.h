// TPdgAddressFinder ("Address Finder"): the finder in picker mode, with a
// search module of its own, for choosing one subscriber (the gift giver).
// The caller sets the caption suffix and the row to preselect, shows it
// modally and on OK reads the chosen ADDRESS_ID.
#pragma once

#include "foundation/forms/VxDialog.h"

#include <memory>
#include <string>

class TPdmFindAddress;
class TPfrFindAddress;

class TPdgAddressFinder : public TPVxDialog {
public:
    explicit TPdgAddressFinder(QWidget* parent = nullptr);
    ~TPdgAddressFinder() override;

    void SetCaptionSuffix(const std::string& suffix) { suffix_ = suffix; }
    int AddressId() const { return addressId_; }
    void SetAddressId(int id) { addressId_ = id; }
    TPfrFindAddress* Finder() const { return finder_; }

    // The show step: caption, picker search, the preselected row.
    void FormShow();
    void actOKExecute();

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TPdmFindAddress> module_;
    TPfrFindAddress* finder_ = nullptr;
    std::string designCaption_ = "Address Finder";
    std::string suffix_;
    int addressId_ = 0;
};

extern TPdgAddressFinder* dgAddressFinder;
