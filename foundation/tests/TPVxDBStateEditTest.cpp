/*
 * Tests that the state edit accepts two letters, upper-cases them and beeps at other keys, and
 * that a bound edit is read-only except while its record is being edited.
 */
#include "foundation/forms/TPVxDBStateEdit.h"

#include "EditTestForm.h"

#include <gtest/gtest.h>

TEST(TPVxDBStateEdit, TwoLettersUpperCasedNothingElse)
{
    EditTestForm<TPVxDBStateEdit> f;
    EXPECT_TRUE(f.ShowsInvalid());  // an empty state is always invalid
    EXPECT_EQ(1, f.Type("m1"));
    EXPECT_EQ("M", f.edit->GetText());
    EXPECT_TRUE(f.ShowsInvalid());
    f.Type("a");
    EXPECT_EQ("MA", f.edit->GetText());
    EXPECT_TRUE(f.ShowsValid());
    EXPECT_EQ(1, f.Type("x"));
    EXPECT_EQ("MA", f.edit->GetText());
}

TEST(TPVxDBStateEdit, ReadOnlyUntilTheFirstKeyStartsEditing)
{
    EditTestForm<TPVxDBStateEdit> f;
    f.Bind("STATE", "NY");
    EXPECT_TRUE(f.edit->isReadOnly());
    f.Type("ct");
    EXPECT_TRUE(f.data.IsEditing());
    EXPECT_FALSE(f.edit->isReadOnly());
    EXPECT_EQ("CT", f.edit->GetText());
    f.Leave();
    EXPECT_EQ("CT", f.data["STATE"].GetEditText());
    // Post ends editing and notifies the links, which makes the edit read-only again.
    f.data.Post();
    EXPECT_TRUE(f.edit->isReadOnly());
}
