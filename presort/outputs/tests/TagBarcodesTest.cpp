// The bar codes of the tag documents scan: every tray tag and container tag
// document of the fixtures that holds bar codes (container tags with a 6-
// and a 9-digit Mailer ID) is printed as the program prints it (print-job
// over the print library, through the document's own stylesheet) to PDF,
// rasterised at 300 dpi (pdftoppm) and read by an independent reader
// (zbarimg). The reader finds exactly the bar codes whose digits the
// document gives, and no two containers of a mailing share one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/ToolRun.h"
#include "testsupport/VxRunSlots.h"
#include "testsupport/VxTestCores.h"
#include "testsupport/VxTempFolder.h"

namespace {

namespace fs = std::filesystem;

// The document lines of an iterator pass: no marker lines.
std::string Document(const std::function<const char*()>& next) {
    std::string text;
    for (const std::string& line : FixtureSort::Pass(next))
        if (line[0] != '[') text += line + "\n";
    return text;
}

// The bar-code texts the document gives, sorted.
std::vector<std::string> BarcodesOf(const std::string& document) {
    static const std::regex barcode("<(tray-bc-128c|container-bc-128b)>([^<]+)</");
    std::vector<std::string> texts;
    for (auto m = std::sregex_iterator(document.begin(), document.end(), barcode); m != std::sregex_iterator(); ++m)
        texts.push_back((*m)[2]);
    std::sort(texts.begin(), texts.end());
    return texts;
}

// Prints the document to PDF as the program does and reads its bar codes
// back from 300-dpi page images: the sorted texts, or the step that failed.
std::vector<std::string> PrintedBarcodes(const std::string& document, const std::string& folder, const std::string& name) {
    const fs::path base = fs::path(folder) / name;
    const std::string xml = base.string() + ".xml", pdf = base.string() + ".pdf", log = base.string() + ".log";
    std::ofstream(xml) << document;
    if (RunTool({std::string(VX_PROGRAM_DIR) + "/print-job", "--fo", "--output", "file:" + pdf, xml}, log) != 0)
        return {"print-job failed: " + ReadFile(log)};
    if (RunTool({"pdftoppm", "-r", "300", "-gray", "-png", pdf, base.string()}, log) != 0)
        return {"pdftoppm failed: " + ReadFile(log)};
    std::vector<std::string> args = {"zbarimg", "--quiet", "--raw", "-Sdisable", "-Scode128.enable"};
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".png" && entry.path().filename().string().rfind(name + "-", 0) == 0)
            args.push_back(entry.path().string());
    if (args.size() == 5) return {"no page printed"};
    const std::string decoded = base.string() + ".codes";
    // zbarimg exits 4 when it finds no bar code at all.
    const int status = RunTool(args, decoded, ".", "/dev/null");
    if (status != 0 && status != 4) return {"zbarimg failed"};
    std::vector<std::string> texts;
    std::istringstream lines(ReadFile(decoded));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty()) texts.push_back(line);
    std::sort(texts.begin(), texts.end());
    return texts;
}

struct PrintedDocument {
    std::string Name, Document;
    std::future<std::vector<std::string>> Barcodes;
};

// The documents print side by side, each through its own programs, as many
// at once as the test has cores.
PrintedDocument PrintBesideTheOthers(vxtest::VxRunSlots& slots, const std::string& name, const std::string& document,
                                     const std::string& folder)
{
    return {name, document, std::async(std::launch::async, [&slots, document, folder, name] {
                return slots.Run([&] { return PrintedBarcodes(document, folder, name); });
            })};
}

TEST(TagBarcodes, EveryPrintedBarcodeOfTheFixturesScansAsItsDigits) {
    VxTempFolder temp;
    vxtest::VxRunSlots slots(vxtest::TestCores());
    std::vector<PrintedDocument> printed;
    int containerTags = 0, trayTags = 0;
    for (const char* fixture : {"firstclass-flats", "firstclass-letters", "marketing-flats", "marketing-letters",
                                "periodicals-flats", "periodicals-letters", "periodicals-pallets"}) {
        for (const char* mailerId : {"123456", "123456789"}) {
            FixtureSort sort(fixture, [&](TVxSortFlags& f) {
                f.MailerId = mailerId;
                f.MakePalletPlacards = true;
            });
            ASSERT_EQ(sort.Result, 1) << fixture << " " << sort.Engine.ResultText();
            const std::string tags = Document([&] { return sort.Engine.GetSackLabelLine(); });
            const std::string placards = Document([&] { return sort.Engine.GetPalletPlacardLine(); });
            trayTags += static_cast<int>(BarcodesOf(tags).size());
            containerTags += static_cast<int>(BarcodesOf(placards).size());
            // A container bar code names one container of the mailing.
            for (const std::vector<std::string>& codes : {BarcodesOf(tags), BarcodesOf(placards)})
                EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end())
                    << fixture << " " << mailerId << ": two containers carry " << *std::adjacent_find(codes.begin(), codes.end());
            // Tray tags with either Mailer ID carry 24 digits in set C: one length prints them all.
            const bool sixDigits = std::string(mailerId).size() == 6;
            for (const auto& [kind, document] : {std::pair{std::string("traytags"), tags}, {"placards", placards}}) {
                if (BarcodesOf(document).empty() || (kind == "traytags" && sixDigits)) continue;
                const std::string name = std::string(fixture) + "-" + mailerId + "-" + kind;
                printed.push_back(PrintBesideTheOthers(slots, name, document, temp.Path()));
            }
        }
    }
    for (PrintedDocument& p : printed) EXPECT_EQ(p.Barcodes.get(), BarcodesOf(p.Document)) << p.Name;
    // Both kinds were read, with both lengths of Mailer ID.
    EXPECT_GE(containerTags, 2);
    EXPECT_GE(trayTags, 2);
}

// Pallet, tray and sack serials at the top of their ranges (and a pallet
// serial beyond 32 bits) print every digit: the printed codes scan back as
// the document's texts, each carries its serial whole, and no two containers
// of a mailing share a code, also where a tray serial passes the top and
// starts again at 1.
TEST(TagBarcodes, SerialsAtTheTopOfTheirRangesPrintWholeAndDistinct) {
    VxTempFolder temp;
    vxtest::VxRunSlots slots(vxtest::TestCores());
    struct Start {
        const char* MailerId;
        std::int64_t Pallet;
        std::int32_t Tray;
        std::vector<std::string> Printed;  // serials that must appear
    };
    const Start starts[] = {
        {"123456", 999999999998, 99999996, {"999999999999", "99999999", "00000001"}},
        {"123456", 104294967295, 4294967, {"104294967296", "04294968"}},
        {"123456789", 999999998, 99996, {"999999999", "99999", "00001"}},
    };
    std::vector<PrintedDocument> printed;
    for (const Start& start : starts) {
        std::vector<std::string> serials;
        const std::size_t mid = std::string(start.MailerId).size();
        for (const char* fixture : {"periodicals-pallets", "periodicals-flats"}) {
            FixtureSort sort(fixture, [&](TVxSortFlags& f) {
                f.MailerId = start.MailerId;
                f.MakePalletPlacards = true;
                f.PalletSerial = start.Pallet;
                f.TraySerial = start.Tray;
            });
            ASSERT_EQ(sort.Result, 1) << fixture << " " << sort.Engine.ResultText();
            const std::string tags = Document([&] { return sort.Engine.GetSackLabelLine(); });
            const std::string placards = Document([&] { return sort.Engine.GetPalletPlacardLine(); });
            for (const auto& [kind, document] : {std::pair{std::string("traytags"), tags}, {"placards", placards}}) {
                const std::vector<std::string> codes = BarcodesOf(document);
                if (codes.empty()) continue;
                EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end()) << fixture << " " << kind;
                // Pallets: "99M", Mailer ID, serial (18 digits together). Trays and sacks:
                // ZIP, content, "7", Mailer ID, serial (14 digits together), one digit.
                const bool pallet = kind == "placards";
                for (const std::string& code : codes) {
                    EXPECT_EQ(code.size(), pallet ? 21u : 24u) << code;
                    serials.push_back(pallet ? code.substr(3 + mid) : code.substr(9 + mid, 14 - mid));
                }
                const std::string name = std::string(start.MailerId) + "-" + std::to_string(start.Pallet) + "-" + fixture + "-" + kind;
                printed.push_back(PrintBesideTheOthers(slots, name, document, temp.Path()));
            }
        }
        for (const std::string& serial : start.Printed)
            EXPECT_NE(std::find(serials.begin(), serials.end(), serial), serials.end()) << start.MailerId << " " << serial;
    }
    for (PrintedDocument& p : printed) EXPECT_EQ(p.Barcodes.get(), BarcodesOf(p.Document)) << p.Name;
}

}  // namespace
