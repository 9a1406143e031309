// TVxDataValidationUnitTest (see TVxDataValidationUnitTest.h).
#include "shell/testbed/TVxDataValidationUnitTest.h"

#include "base/VxCalendar.h"
#include "base/VxException.h"
#include "foundation/data/VxDataValidation.h"
#include "foundation/text/VxDateTime.h"

#include <optional>
#include <string>

namespace {

void Expect(const TVxDataValidation& rule, const TVxVariant& value, bool valid, const std::string& what)
{
    TTestCase::Check(rule.Validate(value).Valid == valid,
                     what + (valid ? " should be valid." : " should not be valid."));
}

void DateNotLaterThanNow(const TVxVariant& value, TVxValidationResults& results)
{
    std::optional<double> day;
    try {
        day = value.AsDouble();
    } catch (const EVxException&) {
    }
    if (!day) {
        results.Valid = false;
        results.Message = "The value is not a TDateTime value.";
    } else if (*day > Now()) {
        results.Valid = false;
        results.Message = "The TDateTime value is not less than or equal to Now.";
    } else {
        results.Valid = true;
    }
}

}  // namespace

TVxDataValidationUnitTest::TVxDataValidationUnitTest() : TTestCase("TVxDataValidationUnitTest")
{
    Publish("ValidationTests", [this] { ValidationTests(); });
}

void TVxDataValidationUnitTest::ValidationTests()
{
    TVxDataValidation list;
    list.AddValidValue("F");
    list.AddValidValue("T");
    Expect(list, "F", true, "List value F");
    Expect(list, "T", true, "List value T");
    Expect(list, "X", false, "List value X");
    Expect(list, TVxVariant::Null(), false, "A Null list value");
    list.AddValidValue(TVxVariant::Null());
    Expect(list, TVxVariant::Null(), true, "A Null list value in the list");

    TVxDataValidation range;
    range.SetLowRange(991);
    range.SetHighRange(998);
    for (const TVxVariant& value : {TVxVariant::Null(), TVxVariant(990), TVxVariant(999)})
        Expect(range, value, false, "Range value " + (value.IsNull() ? std::string("Null") : value.AsString()));
    for (int value : {991, 995, 998}) Expect(range, value, true, "Range value " + std::to_string(value));
    range.AddValidValue(TVxVariant::Null());
    range.AddValidValue(100);
    Expect(range, TVxVariant::Null(), true, "A Null range value in the list");
    Expect(range, 100, true, "Range value 100 in the list");
    Expect(range, 99, false, "Range value 99");
    Expect(range, 101, false, "Range value 101");

    TVxDataValidation custom;
    custom.SetCustomCheck(DateNotLaterThanNow);
    Expect(custom, TVxVariant::Null(), false, "A Null date");
    Expect(custom, "TEST", false, "The date TEST");
    Expect(custom, 1127160, false, "The day 1127160");
    Expect(custom, 100.0, true, "The day 100.0");
    Expect(custom, TVxVariant::FromDate(Now()), true, "Now");

    TVxDataValidation length;
    length.SetMaxLength(5);
    for (const std::string text : {"", "1", "12", "123", "1234", "12345"})
        Expect(length, text, true, "The text \"" + text + "\"");
    Expect(length, "123456", false, "The text \"123456\"");
    Expect(length, DateTimeToStrUS(Now()), false, "The current date and time");
    Expect(length, TVxVariant::Null(), false, "A Null text");

    TVxDataValidation minimum;
    minimum.SetMinLength(3);
    Expect(minimum, "12", false, "A text of 2 characters with a minimum of 3");
}
