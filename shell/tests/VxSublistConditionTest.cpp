// The text rules of sublist conditions: what passes, and why the rest is
// refused before any statement is built from it.
#include "shell/VxSublistCondition.h"

#include <gtest/gtest.h>

TEST(VxSublistCondition, TextRules)
{
    struct Case {
        const char* condition;
        const char* fault;  // a word of the reason; empty when it passes
    };
    const Case cases[] = {
        {"CARRT = 'C001'", ""},
        {"(ZIP starting with '123') and (STATUS_ID = 1)", ""},
        {"NAME_LAST = 'O''Brien; -- not a comment'", ""},
        {"\"ZIP\" in ('12345', '12346')", ""},
        {"SIMPLE_SAMPLE", ""},
        {"  ", "empty"},
        {"ZIP = '1'); delete from TBL_RATE where (1 = 1", "did not open"},
        {"(ZIP = '1'", "open"},
        {"ZIP = '1'; delete from TBL_RATE", "semicolon"},
        {"ZIP = '1' -- and the rest", "comment"},
        {"ZIP = '1' /* hidden */", "comment"},
        {"NAME_LAST = 'open", "not closed"},
        {"gen_id(GEN_TBL_ADDRESS_ID, 1000) > 0", "generators"},
        {"ADDRESS_ID < NEXT  VALUE FOR GEN_TBL_ADDRESS_ID", "generators"},
        {"NEXT_VALUE = 1", ""},
    };
    for (const Case& c : cases) {
        const std::string fault = SublistConditionFault(c.condition);
        if (*c.fault == 0)
            EXPECT_EQ(fault, "") << c.condition;
        else
            EXPECT_NE(fault.find(c.fault), std::string::npos) << c.condition << " -> " << fault;
    }
    EXPECT_TRUE(IsSimpleSampleCondition("simple_sample"));
    EXPECT_FALSE(IsSimpleSampleCondition("ZIP = '12345'"));
}
