// The checks before a list is imported: the version of the older product,
// a closed issue, the rates, copies of lists.
#include "import/driver/TQP2Import.h"
#include "import/files/QP2Layouts.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ListChecks : public ::testing::Test {
protected:
    VxTempFolder folder;
    TQP2Import import;

    void SetUp() override
    {
        MakeQP2Folder({folder.Path(), 7, 1});
        import.BeginRun(folder.Path());
        import.State.ImportListCode = "AA";
        import.ConversionLog.Create(folder.File("checks_cnv.log"));
    }

    // Rewrites bytes of a list file.
    void Patch(const std::string& kind, std::size_t offset, const TQP2Record& bytes)
    {
        const std::string file = qp2::FileName(import.State.ImportDataFolder, kind, "AA");
        std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(static_cast<std::streamoff>(offset));
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    std::vector<std::string> LogLines()
    {
        import.ConversionLog.Close();
        return import.ConversionLog.ReadLines();
    }
};

TEST_F(ListChecks, TheVersionIsComparedByteForByte)
{
    const struct {
        const char* version;
        bool passes;
    } cases[] = {{"2.A6.03.22", false}, {"2.A6.03.23", true}, {"2.B0.00.00", true}, {"2.A6.03.3", true}, {"", false}};
    for (const auto& c : cases) {
        TQP2Record field(qp2::kVersionMaxLength + 1, '\0');
        PutShortString(field, 0, c.version, qp2::kVersionMaxLength);
        Patch("gifl", qp2::kVersionOffset, field);
        EXPECT_EQ(import.CheckListFiles(), c.passes) << c.version;
    }
    EXPECT_EQ(LogLines()[0],
              "You must upgrade QPv2 to the latest version and open this list before attempting to import.");
}

TEST_F(ListChecks, AListNeverClosedAndBadRatesFailWithTheirLines)
{
    TQP2Record zero(4, '\0');
    Patch("lcfg", qp2::kLastCloseDateOffset, zero);
    // Rate 3: a name with a control character and a term of length 60.
    TQP2Record entry(qp2::kRateEntrySize, '\0');
    PutShortString(entry, 0, "Bad\x07", qp2::kRateNameMax);
    PutUInt16(entry, qp2::kRateTermOffset + qp2::kTermLengthOffset, 60);
    Patch("gifl", qp2::kRateTableOffset + 2 * qp2::kRateEntrySize, entry);
    // An entry without a name is not checked at all.
    TQP2Record unnamed(qp2::kRateEntrySize, '\0');
    PutUInt16(unnamed, qp2::kRateTermOffset + qp2::kTermLengthOffset, 900);
    Patch("gifl", qp2::kRateTableOffset + 5 * qp2::kRateEntrySize, unnamed);

    EXPECT_FALSE(import.CheckListFiles());
    const std::vector<std::string> expected = {
        "You need to close an issue for this list in QPv2 before attempting to import.",
        "Rate: Bad\x07      Bad Name",
        "",
        "Rate: Bad\x07      One of the terms is over 48",
        "",
        "This list has bad rates. ",
        "This is an indication that the general information file is corrupted",
        "You need to open this list in QPv2 and check each of the screens under",
        "SETUP and ensure that all information is valid before you import.",
        "",
        "",
    };
    EXPECT_EQ(LogLines(), expected);
    EXPECT_TRUE(import.State.UseTaxDistricts);
}

// A list file that is no whole number of records, or saved as text in
// another encoding, fails the checks with its name and what is wrong,
// before anything is read as garbage (the table of every file and damage
// is in the import's record-file test).
TEST_F(ListChecks, ADamagedRecordFileIsNamedBeforeAnyConversion)
{
    ASSERT_TRUE(import.CheckListFiles());
    for (const char* kind : {"addr", "axad", "cdra", "tcdr", "gifl", "lcfg", "ictr"}) {
        const std::string file = qp2::FileName(import.State.ImportDataFolder, kind, "AA");
        std::ifstream in(file, std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(file, std::ios::binary) << "\xEF\xBB\xBF" << whole;
        import.ConversionLog.Create(folder.File("checks_cnv.log"));
        EXPECT_FALSE(import.CheckListFiles()) << kind;
        // Named as damaged, not as a list of an older version or never closed.
        EXPECT_EQ(LogLines(), std::vector<std::string>{"The file " + file + " is damaged: it starts with the byte-order "
                                                       "mark of UTF-8 text: it was saved in another encoding."});
        std::ofstream(file, std::ios::binary) << whole;
    }
}

TEST_F(ListChecks, CopiesOfListsAreRefused)
{
    const struct {
        const char* name;
        bool passes;
    } cases[] = {{"LIST 12 COPY AS OF 01/02/2024", false}, {"List 07 copy as of today", false},
                 {"LIST 12 COPY AS O", true}, {"Daily Herald", true}, {"LISTS 12 COPY AS OF x", true}};
    for (const auto& c : cases) {
        import.State.ImportListName = c.name;
        EXPECT_EQ(import.CheckCopyName(), c.passes) << c.name;
    }
    EXPECT_EQ(LogLines()[0], "QPv2 lists with \"Copy As Of\" in the name can not be imported. You need");
}

}  // namespace
