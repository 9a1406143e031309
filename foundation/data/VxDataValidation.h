// TVxDataValidation: the validation rule a form places beside its entry
// controls. A value is valid when an enabled check among the custom check,
// the list of valid values and the range accepts it; length limits must
// hold before the list and range are asked, and decide alone when they are
// the only check. An invalid value comes with a message for the user.
#pragma once

#include "platform/python/VxVariant.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Error bits of a result, also the bits of the enabled checks.
enum : std::uint8_t {
    vxCheckCustom = 1,
    vxCheckLength = 2,
    vxCheckList = 4,
    vxCheckRange = 8,
};

struct TVxValidationResults {
    std::uint8_t ErrorBits = 0;
    std::string Message;
    bool Valid = false;
};

using TVxValidationList = std::vector<TVxVariant>;
// Must set the result's Valid flag; may set its Message.
using TVxCustomCheck = std::function<void(const TVxVariant& value, TVxValidationResults& results)>;

class TVxDataValidation {
public:
    const TVxVariant& GetHighRange() const { return highRange_; }
    void SetHighRange(const TVxVariant& value);
    const TVxVariant& GetLowRange() const { return lowRange_; }
    void SetLowRange(const TVxVariant& value);
    const TVxValidationList& GetList() const { return list_; }
    int GetMinLength() const { return minLength_; }
    void SetMinLength(int value);
    int GetMaxLength() const { return maxLength_; }
    void SetMaxLength(int value);
    bool PopUp = false;
    std::string TooHighMessage;
    std::string TooLowMessage;

    void AddValidValue(const TVxVariant& value);
    void SetCustomCheck(TVxCustomCheck check);
    std::uint8_t EnabledChecks() const { return enabled_; }

    // Never raises; shows the message in an error box when PopUp is set.
    void Validate(const TVxVariant& value, TVxValidationResults& results) const;
    TVxValidationResults Validate(const TVxVariant& value) const;

private:
    void Enable(std::uint8_t check, bool on);
    bool CheckLength(const TVxVariant& value, TVxValidationResults& results) const;
    void CheckList(const TVxVariant& value, TVxValidationResults& results) const;
    void CheckRange(const TVxVariant& value, TVxValidationResults& results) const;

    TVxVariant highRange_ = TVxVariant::Null();
    TVxVariant lowRange_ = TVxVariant::Null();
    TVxValidationList list_;
    int minLength_ = 0;
    int maxLength_ = 0;
    TVxCustomCheck customCheck_;
    std::uint8_t enabled_ = 0;
};
