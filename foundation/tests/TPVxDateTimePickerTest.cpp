/*
 * Checks a date picker bound to a field of an in-memory data source: the field's text sets the
 * shown date, and a picked date puts the source into editing and is written back as month/day/year
 * text.
 */
#include "foundation/forms/TPVxDateTimePicker.h"

#include "MemoryDataSource.h"
#include "foundation/forms/VxDataAwareEdit.h"

#include <gtest/gtest.h>

TEST(TPVxDateTimePicker, ShowsTheFieldAndWritesAPickedDate)
{
    MemoryDataSource data;
    data.AddField("CLOSE_DATE", "03/15/2010");
    TPVxDateTimePicker picker;
    picker.SetDataSource(&data);
    picker.SetDataField("CLOSE_DATE");
    EXPECT_EQ(QDate(2010, 3, 15), picker.date());

    picker.setDate(QDate(2010, 4, 1));
    EXPECT_TRUE(data.IsEditing());
    EXPECT_EQ("04/01/2010", data["CLOSE_DATE"].GetEditText());
    picker.SetDataSource(nullptr);
}

TEST(TPVxDateTimePicker, MissingRequiredDateShowsInvalid)
{
    MemoryDataSource data;
    // The field gets no text, so a required picker is invalid from the start until a date is set.
    data.AddField("CLOSE_DATE");
    TPVxDateTimePicker picker;
    picker.SetDataSource(&data);
    picker.SetDataField("CLOSE_DATE");
    picker.SetRequired(true);
    EXPECT_FALSE(picker.GetValid());
    EXPECT_EQ(clVxInvalid, picker.palette().color(QPalette::Base));
    picker.setDate(QDate(2011, 1, 2));
    EXPECT_TRUE(picker.GetValid());
    EXPECT_EQ("01/02/2011", data["CLOSE_DATE"].GetEditText());
    picker.SetDataSource(nullptr);
}
