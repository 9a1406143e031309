// DMM notes, label marks and package endorsement lines.
#include <gtest/gtest.h>

#include "presort/bundles/VxListSections.h"
#include "presort/labels/tests/LabelTable.h"

namespace {

struct NoteCase {
    const char* name;
    bool dmm920, postalRoute, autoSection, nonAuto, placards, automation;
    int type, package;
    const char* notes;
    const char* marks;
};

TEST(PeriodicalsNotes, NotesAndMarks) {
    const NoteCase cases[] = {
        {"920 case", true, true, false, false, false, false, 0, 6, "705.10.1", "BF"},
        {"920 case on a pallet", true, true, false, false, false, false, 5, 6, "705.10.1", "BC"},
        {"automation and route section", false, true, true, false, false, true, 0, 6, "705.25.5 207.23.4", "AR"},
        {"placards after a route note", false, true, false, false, true, false, 0, 6, "207.23.4 705.8.10.2", "AS"},
        {"placards alone", false, false, false, false, true, false, 0, 6, "705.8.10.2", "AS"},
        {"route package in a sack", false, false, false, false, false, true, 0, 3, "", "BO"},
        {"route package on a pallet", false, false, false, false, false, true, 5, 3, "705.8.10.2", "BT"},
        {"flat tub, automation", false, false, false, false, false, true, 4, 6, "", "BL"},
        {"flat tub, no automation", false, false, false, false, false, false, 4, 6, "", "BK"},
    };
    for (const NoteCase& c : cases) {
        LabelTable t;
        t.Flags().UseDmm920Option = c.dmm920;
        t.Flags().MakePalletPlacards = c.placards;
        TVxPostalSectionRecord& section = t.Ctx.SectionList->Ensure(1);
        section.PostalRouteSection = c.postalRoute;
        section.AutoSection = c.autoSection;
        section.nonautosection = c.nonAuto;
        TVxPostalSortTableRec& r = t.Record("10001", "C001", c.package, 11);
        r.ContainerType = static_cast<std::uint8_t>(c.type);
        r.AutomationFlag = c.automation;
        t.Finish();
        TVxPeriodicalsRun& run = t.Turn(r);
        SetFirmCodeAndLevelTexts(run, r);
        SetDmmNotesAndMarks(run, r);
        EXPECT_EQ(r.DmmNotes.View(), c.notes) << c.name;
        EXPECT_EQ(r.LabelMarks.View(), c.marks) << c.name;
    }
    LabelTable machinable;
    machinable.Flags().Machinable = true;
    TVxPostalSortTableRec& r = machinable.Record("10001", "C001", 3, 11);
    r.ContainerType = 5;
    machinable.Finish();
    SetDmmNotesAndMarks(machinable.Turn(r), r);
    EXPECT_EQ(r.LabelMarks.View(), "AT");
}

struct LineCase {
    const char* name;
    const char* zip;
    const char* route;
    int package, type;
    bool firm, box;
    const char* in;
    const char* out;
    const char* line;
    const char* zip5;
};

TEST(PeriodicalsPackageLines, EndorsementLines) {
    const LineCase cases[] = {
        {"saturation", "12345", "C001", 1, 0, false, false, "WS", "WS", "CAR-RT WSS**C 001", "12345"},
        {"carrier route", "12345", "R012", 3, 0, false, false, "CR", "CR", "CAR-RT LOT**R 012", "12345"},
        {"box section", "12345", "B001", 3, 0, false, true, "CR", "CR", "Multi**B-001", "12345"},
        {"firm", "12345", "", 6, 0, true, false, "5D", "FB", "FIRM 12345", "12345"},
        {"FSS 3D anywhere", "12345", "", 4, 0, false, false, "5D", "3D", "FSSG", ""},
        {"FSS CR on a pallet", "12345", "", 4, 5, false, false, "CR", "CR", "FSSC", ""},
        {"FSS CR off a pallet", "12345", "", 4, 0, false, false, "CR", "CR", "FSSE", ""},
        {"5-digit", "12345", "", 6, 0, false, false, "5D", "5D", "5-DIGIT 12345", "12345"},
        {"3-digit", "12345", "", 8, 0, false, false, "3D", "3D", "3-DIGIT 123", "123"},
        {"foreign", "ZZZZZ", "", 12, 0, false, false, "FRN", "FRN", "FRN", "FRN"},
        {"level 0", "12345", "", 0, 0, false, false, "BAD", "BAD", "BAD BAD BAD BAD", "12345"},
    };
    for (const LineCase& c : cases) {
        LabelTable t;
        TVxPostalSortTableRec& r = t.Record(c.zip, c.route, c.package, 11);
        r.ContainerType = static_cast<std::uint8_t>(c.type);
        r.FirmFlag = c.firm;
        r.B001BoxFlag = c.box;
        r.RateCode = c.in;
        r.OutCountyRateCode = c.out;
        t.Finish();
        SetPackageLine(t.Turn(r), r);
        const std::string line = r.EndorsementLine.Str();
        if (c.package == 4) EXPECT_TRUE(line.ends_with(c.line)) << c.name << ": " << line;
        else EXPECT_EQ(line, c.line) << c.name;
        if (*c.zip5) {
            EXPECT_EQ(r.LabelZip5.View(), c.zip5) << c.name;
        }
        if (c.box) {
            EXPECT_EQ(r.RateCode.View(), "5D") << c.name;
        }
    }
}

TEST(PeriodicalsPackageLines, GroupLines) {
    struct Case {
        int container;
        const char* line;
    } cases[] = {{11, "5-DIGIT 12345"}, {10, "SCH 5-DIGIT 12345"}, {13, "SCF 12345"}, {15, "ADC 12345"}, {7, "kept"}};
    for (const Case& c : cases) {
        TVxPostalSortTableRec r;
        r.ContainerLevel = static_cast<std::uint8_t>(c.container);
        r.LabelZip = "12345";
        r.ContainerRateLevel = "ADC";
        r.EndorsementLine = "kept";
        SetGroupLine(r);
        EXPECT_EQ(r.EndorsementLine.View(), c.line) << c.container;
    }
}

}  // namespace
