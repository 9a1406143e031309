// Every file the import of a QPv2 list reads, with every damage a file may
// come with (testsupport/VxFileDamages.h): the list's checks, which run
// before anything of the new list is built, refuse it with its name and
// what is wrong; or it is read whole. Then one damaged file through the
// whole import: the list fails with the file named and no list is made.
#include "import/driver/TQP2Import.h"
#include "import/files/QP2Layouts.h"
#include "import/files/QP2RecordFile.h"
#include "import/tests/ImportFixture.h"
#include "testsupport/VxFileDamages.h"
#include "testsupport/VxTempFolder.h"
#include "tools/make-qpv2-folder/QP2Folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;
using vxtest::TFileDamage;

void Write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The damages a printed CASS report is read whole with: it is free text of
// lines, whose last line may lack its end; only its encoding is checked
// (its text is ASCII: with the mark of UTF-8 it is UTF-8 text). The list
// keeps it: a letter Windows-1252 lacks is replaced, bytes no UTF-8 holds
// among UTF-8 letters taken as Windows-1252, not refused.
bool ReportTextReadWhole(TFileDamage damage)
{
    return damage != TFileDamage::Utf16LE && damage != TFileDamage::Utf16BE && damage != TFileDamage::Folder &&
           damage != TFileDamage::Unreadable;
}

// Damages that are no damage of the bytes: how the file arrives. The import
// checks every file before it converts it: a pipe in a file's place is
// refused, for it could not be read twice.
bool ArrivalDamage(TFileDamage damage)
{
    return damage == TFileDamage::Pipe || damage == TFileDamage::Folder || damage == TFileDamage::Unreadable;
}

TEST(ImportDamage, EveryListFileIsRefusedWithItsReasonOrReadWhole)
{
    VxTempFolder folder;
    MakeQP2Folder({folder.Path(), 7, 1});
    const std::string dataFolder = (fs::path(folder.Path()) / "QPDATA").string() + "/";
    // The table holds every file of the generated list: none is read past it.
    std::set<std::string> listed, written;
    for (const TQP2ListFile& file : QP2ListFiles(dataFolder, "AA")) listed.insert(file.Name);
    for (const auto& entry : fs::directory_iterator(dataFolder)) {
        const std::string name = entry.path().filename().string();
        if (name != "QPLIST.SYS" && name.find("AB.") == std::string::npos) written.insert(entry.path().string());
    }
    EXPECT_EQ(listed, written);

    int refused = 0, whole = 0, cells = 0;
    for (const TQP2ListFile& file : QP2ListFiles(dataFolder, "AA")) {
        if (!fs::exists(file.Name)) continue;
        const std::string clean = vxtest::FileBytes(file.Name);
        for (const vxtest::TDamageCase& d : vxtest::FileDamages()) {
            SCOPED_TRACE(file.Name + " - " + d.Name);
            bool readWhole = false;
            std::string damaged;
            if (file.RecordSize == 0) {
                // An empty report (the generated CASS error report) has no line to damage.
                if (clean.empty() && d.Damage != TFileDamage::Empty && d.Damage != TFileDamage::ByteOrderMark &&
                    !ArrivalDamage(d.Damage))
                    continue;
                // Letters: the list processor's name on line 2 ("Herald", its "e" in column 18).
                damaged = clean.empty() && d.Damage == TFileDamage::ByteOrderMark
                              ? vxtest::ByteOrderMarked(clean)
                              : vxtest::DamagedText(clean, d.Damage, 1, 1, 2, 18);
                readWhole = ReportTextReadWhole(d.Damage) && d.Damage != TFileDamage::Pipe;
            } else if (d.Damage == TFileDamage::NotANumber || vxtest::IsLetterDamage(d.Damage)) {
                // Binary records hold their numbers as numbers; the tax digits
                // of the address records are text (the conversion log names
                // digits that are no number: ImportRunTest). Their texts are
                // the older product's bytes, taken as they are.
                continue;
            } else {
                damaged = vxtest::DamagedRecords(clean, d.Damage, file.RecordSize);
                readWhole = d.Damage == TFileDamage::Empty && file.MayBeEmpty;
            }
            ++cells;
            auto placed = std::make_unique<vxtest::TPlacedFile>(file.Name, d.Damage, damaged);
            TQP2Import import;
            import.BeginRun(folder.Path());
            import.State.ImportListCode = "AA";
            import.ConversionLog.Create(folder.File("damage_cnv.log"));
            const bool passed = import.CheckListFiles();
            import.ConversionLog.Close();
            const std::vector<std::string> log = import.ConversionLog.ReadLines();
            placed.reset();
            fs::remove_all(file.Name);
            Write(file.Name, clean);
            if (readWhole) {
                ++whole;
                EXPECT_TRUE(passed) << (log.empty() ? "" : log[0]);
                continue;
            }
            ++refused;
            EXPECT_FALSE(passed);
            ASSERT_EQ(log.size(), 1u);
            // A file that cannot be read is named as such; any other as damaged.
            const std::string named = d.Damage == TFileDamage::Unreadable ? "cannot read " + file.Name + ": "
                                                                          : "The file " + file.Name + " is damaged: ";
            EXPECT_EQ(log[0].rfind(named, 0), 0u) << log[0];
            EXPECT_TRUE(vxtest::NamesTheDamage(d, log[0])) << log[0];
            if (d.Damage == TFileDamage::Pipe) {
                EXPECT_NE(log[0].find("it is a pipe, not a file"), std::string::npos) << log[0];
            }
        }
    }
    std::printf("%zu QPv2 files, %d cells: %d refused, %d read whole\n", listed.size(), cells, refused, whole);
}

}  // namespace

namespace importtest {
namespace {

// A damaged file through the whole import: the list fails, its result names
// the file, and neither the list nor its work file is left.
TEST_F(ImportFixture, ADamagedFileLeavesNoListAndIsNamed)
{
    const std::string file = DataFile("AA", "ictr");
    Write(file, vxtest::Utf16(vxtest::FileBytes(file), false));
    Run({"AA"});
    ASSERT_GE(import.ImportResults.size(), 2u);
    EXPECT_EQ(import.ImportResults[0], "Import for list Daily Herald failed!");
    EXPECT_EQ(import.ImportResults[1],
              "The file " + file + " is damaged: it is saved as UTF-16 text (little-endian), not as records.");
    for (const auto& entry : fs::directory_iterator(dataDir))
        EXPECT_EQ(entry.path().extension(), ".log") << entry.path();
}

}  // namespace
}  // namespace importtest
