// TPdgSubscriptionRates ("Rates"): the regular, Autopay or promotional rates
// of the list, with Add, Edit (or View) and Remove by the user's rights.
// Everything stays pending in the mode's rates transaction until Apply or
// OK. A regular or Autopay rate's removal moves its subscribers in the same
// commit, so no subscriber is left on a removed rate: those who hold it at
// the apply (given it by another user meanwhile too) move to the replacement
// chosen at Remove, and a rate removed without one (nobody held it then) is
// refused at the apply, naming the holder. A stored rate is held from its
// change or Remove on (as a subscriber's save holds the rate it gives), so
// a save giving it that another user has not committed yet is waited for
// first.
#pragma once

#include "listconfig/editors/TPdgListEditor.h"
#include "listconfig/tables/TPdmRates.h"
#include "platform/python/VxVariant.h"

#include <functional>
#include <map>
#include <string>

class TPdgConfigureRate;
class TPdgRemoveRate;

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
    // The rate of `key` held before it is changed or removed
    // (TPdmRates::HoldRate); false, with the user told why (`outcome`), while
    // another user still gives it or once another user removed it.
    bool Hold(int key, const std::string& outcome);
    // The apply's last step (before its commit): the removed rates' holders
    // moved, or the apply stopped with the user told why.
    void MoveRemovedRatesHolders();
    void ShowRate(bool readOnly);
    bool OnNoneRow();

    TPdmRates& data_;
    std::string groupCaption_;
    bool mayAdd_ = false, mayEdit_ = false, mayRemove_ = false;
    bool activated_ = false;
    // The regular and Autopay rates removed since the last save, by key.
    std::map<int, TRateRemoval> removed_;
};
