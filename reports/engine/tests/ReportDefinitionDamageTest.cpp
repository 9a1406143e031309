// A report definition file from outside, with every damage a file may come
// with (testsupport/VxFileDamages.h): refused, naming the file and its line,
// with the image left as it was; or read whole, giving the very image of
// the whole file. The definition is the program's subscriber list.
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "testsupport/VxFileDamages.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestErrors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace {

using vxtest::TFileDamage;

// The line and column (from 1) of the first `text` in `file`.
std::pair<std::size_t, std::size_t> Where(const std::string& file, const std::string& text)
{
    const std::size_t at = file.find(text);
    const std::size_t lineStart = file.rfind('\n', at) + 1;
    return {static_cast<std::size_t>(std::count(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1,
            at - lineStart + 1};
}

TEST(ReportDefinitionDamage, EveryDamageIsRefusedWithFileAndLineOrReadWhole)
{
    VxTempFolder folder;
    const std::string clean = vxtest::FileBytes(std::string(VX_SOURCE_DIR) + "/runtime/reports/qprprt02.xml");
    auto whole = std::make_unique<TReportImage>();
    CompileReportDefinition(folder.Write("qprprt02.xml", clean), *whole);
    // The number: the first digit of the first print field's column.
    const auto [line, column] = Where(clean, "Column=\"");
    // The letters: the first of the report's name ("Subscriber List").
    const auto [nameLine, nameColumn] = Where(clean, "Name=\"");
    // The damages libxml2 reads as the same document: a byte-order mark,
    // UTF-16 of either order (it knows them by the "<?xml" they spell), and
    // a letter after the last tag of a line, which no section reads; and the
    // file through a pipe. A letter of either encoding, composed or not,
    // gives the same image; a UTF-8 letter beside bytes no UTF-8 holds makes
    // the definition UTF-8 text, which the parser refuses at those bytes.
    const TFileDamage readWhole[] = {TFileDamage::ByteOrderMark, TFileDamage::Utf16LE, TFileDamage::Utf16BE,
                                     TFileDamage::WrongLength, TFileDamage::Pipe};
    std::map<TFileDamage, std::unique_ptr<TReportImage>> letters;
    int refused = 0, read = 0;
    for (const vxtest::TDamageCase& d : vxtest::FileDamages()) {
        SCOPED_TRACE(d.Name);
        const std::string damaged = vxtest::DamagedText(clean, d.Damage, line, column + 8, nameLine, nameColumn + 6);
        const std::string file = folder.File("qprprt0D.xml");
        const vxtest::TPlacedFile placed(file, d.Damage, damaged);
        ReportImage.fill(0xA5);
        const std::string error = ErrorOf([&] { ReadReportDefinition(ReportXMLRts, file); });
        if (d.Damage == TFileDamage::Windows1252Letter || d.Damage == TFileDamage::Utf8Letter ||
            d.Damage == TFileDamage::DecomposedLetter) {
            ++read;
            EXPECT_EQ(error, "(no exception)");
            letters[d.Damage] = std::make_unique<TReportImage>(ReportImage);
            EXPECT_EQ(ReadShortText(ReportImage, ReportImageOffsets::Name), "\xE9ubscriber List");
            continue;
        }
        if (std::find(std::begin(readWhole), std::end(readWhole), d.Damage) != std::end(readWhole)) {
            ++read;
            EXPECT_EQ(error, "(no exception)");
            EXPECT_TRUE(ReportImage == *whole);
            continue;
        }
        ++refused;
        // Named with the file and the line (the parser's "Line <n>"); the image is as it was.
        EXPECT_NE(error.find(file), std::string::npos) << error;
        EXPECT_TRUE(error.find("line ") != std::string::npos || error.find("Line ") != std::string::npos) << error;
        // libxml2 words the damages of the bytes its own way; a folder, a
        // failed read and a letter without Windows-1252 are named as such.
        if (d.Damage == TFileDamage::Folder || d.Damage == TFileDamage::Unreadable ||
            d.Damage == TFileDamage::NoWindows1252Letter) {
            EXPECT_TRUE(vxtest::NamesTheDamage(d, error)) << error;
        }
        if (std::getenv("VX_SHOW_REFUSALS")) std::printf("%s: %s\n", d.Name, error.c_str());
        EXPECT_TRUE(std::all_of(ReportImage.begin(), ReportImage.end(), [](std::uint8_t b) { return b == 0xA5; }));
    }
    ASSERT_EQ(letters.size(), 3u);
    EXPECT_TRUE(*letters[TFileDamage::Utf8Letter] == *letters[TFileDamage::Windows1252Letter]);
    EXPECT_TRUE(*letters[TFileDamage::DecomposedLetter] == *letters[TFileDamage::Windows1252Letter]);
    std::printf("report definition: %d damaged files refused, %d read whole\n", refused, read);
}

}  // namespace
