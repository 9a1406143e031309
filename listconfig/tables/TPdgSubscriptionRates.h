// TPdgSubscriptionRates ("Rates"): the regular, Autopay or promotional rates
// of the list, with Add, Edit (or View) and Remove by the user's rights.
// Everything, the reassignment of a removed rate's subscribers included,
// stays pending in the mode's rates transaction until Apply or OK.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"
#include "platform/python/VxVariant.h"

#include <functional>
#include <string>

class TPdgConfigureRate;
class TPdgRemoveRate;
class TPdmRates;

class TPdgSubscriptionRates : public TPdgListEditor {
public:
    TPdgSubscriptionRates(TPdmRates& data, QWidget* parent = nullptr);

    bool PromoRates = false;
    int RateTypeID = 1;
    bool AutopayRates = false;
    // The list's configuration keys (rights, publication days).
    std::function<TVxVariant(const std::string&)> ConfigValue = [](const std::string&) { return TVxVariant(); };
    // The two dialogs it opens; shown modally unless a test answers them.
    std::function<bool(TPdgConfigureRate&)> ShowConfigureRate;
    std::function<bool(TPdgRemoveRate&)> ShowRemoveRate;

    void FormActivate() override;
    void EnableDisableControls();
    void actAddExecute() override;
    void actEditExecute() override;
    void actRemoveExecute() override;
    std::string GroupCaption() const { return groupCaption_; }

private:
    bool ConfigBool(const std::string& key);
    void ShowRate(bool readOnly);
    bool OnNoneRow();

    TPdmRates& data_;
    std::string groupCaption_;
    bool mayAdd_ = false, mayEdit_ = false, mayRemove_ = false;
    bool activated_ = false;
};
