// Every file the presort tools read from outside, with every damage a file
// may come with (testsupport/VxFileDamages.h): presort-run's address,
// option and postal table files, presort-replay's statistics lines (its
// option and sort-table records) and the statement rate files it prices
// with. Each damaged file is refused with its reason, naming the file, and
// nothing of its run is written (the output folder keeps the previous
// run's files; a refused rate file writes no statement); or it is read
// whole, and the run writes what the whole file gives: the same file
// through a pipe writes what the file does, a text in UTF-8 (its letters
// composed or not) what the same text in Windows-1252 does; a UTF-8 text
// with bytes no UTF-8 holds is refused naming the line, column and bytes. A folder or an unreadable input in the file's
// place is refused by name. As many runs go at once as the test has cores.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "presort/core/VxPostalTables.h"
#include "presort/outputs/tests/FixtureSort.h"
#include "presort/outputs/tests/ToolRun.h"
#include "testsupport/VxFileDamages.h"
#include "testsupport/VxRunSlots.h"
#include "testsupport/VxTestCores.h"
#include "testsupport/VxTempFolder.h"

namespace {

namespace fs = std::filesystem;
using vxtest::TFileDamage;

const std::string Programs = VX_PROGRAM_DIR;
const fs::path Statements = fs::path(VX_SOURCE_DIR) / "testdata" / "statements";

std::map<std::string, std::string> Files(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.is_regular_file()) files[entry.path().filename().string()] = ReadFile(entry.path());
    return files;
}

// One run of a tool over a folder of its inputs: what it said and wrote.
struct TRun {
    int Status = -1;
    std::string Log;
    std::map<std::string, std::string> Written;  // the output folder after the run
};

// A file kind: where its file lies among the run's inputs, how the run is
// made, and where its damages go.
struct TKind {
    const char* Name;
    std::string Clean;      // the whole file
    std::string FileName;   // its name in the input folder
    std::size_t RecordSize; // binary records; 0: text lines
    std::size_t Line;       // the middle line the damages take (0: the middle of the file)
    std::size_t NumberColumn;
    std::size_t LetterLine, LetterColumn;  // the start of a text field (0: the kind has none)
    int RefusedStatus;      // the exit status of a refused file
    // Runs the tool on a folder holding the kind's file (and every other input whole).
    std::function<TRun(const fs::path& folder)> Run;
    std::vector<TFileDamage> ReadWhole;  // damages the kind reads whole
    // Arrivals that are no damage elsewhere but that the kind refuses (a rate
    // file is read for every list: a pipe would give nothing the second time).
    std::vector<TFileDamage> NotWhole = {};
};

// A presort-run over `tables` into `folder`/out, which already holds a
// previous sort (of whole files).
TRun PresortRun(const fs::path& folder, const std::string& tables, const std::string& options, const std::string& addresses) {
    const fs::path out = folder / "out";
    auto args = [&](const std::string& tableFolder, const std::string& o, const std::string& a) {
        return std::vector<std::string>{Programs + "/presort-run", "--tables", tableFolder, "--now", "07/15/2026 09:30:00",
                                        "--out", out.string(), "--options", o, "--addresses", a};
    };
    TRun result;
    if (RunTool(args(SharedTables::Path(), (FixtureFolder() / "periodicals-flats.options").string(),
                     (FixtureFolder() / "periodicals-flats.addresses").string())) != 0)
        return result;
    const auto before = Files(out);
    result.Status = RunTool(args(tables, options, addresses), (folder / "run.log").string());
    result.Log = ReadFile(folder / "run.log");
    result.Written = Files(out);
    if (result.Status == 2 && result.Written != before) result.Log += "\n(the previous sort was changed)";
    return result;
}

TRun PresortReplay(const fs::path& folder, const std::string& stats, const std::string& forms) {
    const fs::path out = folder / "out";
    TRun result;
    result.Status = RunTool({Programs + "/presort-replay", "--tables", SharedTables::Path(), "--stats", stats, "--out",
                             out.string(), "--forms", forms},
                            (folder / "run.log").string());
    result.Log = ReadFile(folder / "run.log");
    result.Written = Files(out);
    return result;
}

// The postal tables into `folder`/tables, each file not already there.
void CopyTables(const fs::path& folder) {
    fs::create_directories(folder / "tables");
    for (const auto& entry : fs::directory_iterator(SharedTables::Path()))
        if (!fs::exists(folder / "tables" / entry.path().filename()))
            fs::copy_file(entry.path(), folder / "tables" / entry.path().filename());
}

std::string TableFile(const std::string& name) {
    for (const auto& entry : fs::directory_iterator(SharedTables::Path()))
        if (vxrt::UpperCase(entry.path().filename().string()) == vxrt::UpperCase(name)) return ReadFile(entry.path());
    return {};
}

std::string TableName(const std::string& name) {
    for (const auto& entry : fs::directory_iterator(SharedTables::Path()))
        if (vxrt::UpperCase(entry.path().filename().string()) == vxrt::UpperCase(name)) return entry.path().filename().string();
    return name;
}

std::vector<TKind> Kinds() {
    const std::string options = (FixtureFolder() / "firstclass-flats.options").string();
    const std::string addresses = (FixtureFolder() / "firstclass-flats.addresses").string();
    auto runWith = [=](const char* fileName, bool isOptions) {
        return [=](const fs::path& folder) {
            return PresortRun(folder, SharedTables::Path(), isOptions ? (folder / fileName).string() : options,
                              isOptions ? addresses : (folder / fileName).string());
        };
    };
    // The marketing flats mailing, whose options hold a sample route.
    const std::string sampled = (FixtureFolder() / "marketing-flats.options").string();
    auto runSampled = [=](const fs::path& folder) {
        return PresortRun(folder, SharedTables::Path(), (folder / "damaged.options").string(),
                          (FixtureFolder() / "marketing-flats.addresses").string());
    };
    auto runTables = [=](const fs::path& folder) {
        CopyTables(folder);
        return PresortRun(folder, (folder / "tables").string(), options, addresses);
    };
    const std::string stats = ReadFile(Statements / "periodicals-pv37.stats");
    auto replay = [=](const fs::path& folder) {
        return PresortReplay(folder, (folder / "damaged.stats").string(), (Statements / "forms").string());
    };
    auto replayRates = [=](const fs::path& folder) {
        fs::create_directories(folder / "forms");
        for (const auto& entry : fs::directory_iterator(Statements / "forms"))
            if (!fs::exists(folder / "forms" / entry.path().filename()))
                fs::copy_file(entry.path(), folder / "forms" / entry.path().filename());
        return PresortReplay(folder, (Statements / "periodicals-pv37.stats").string(), (folder / "forms").string());
    };
    const std::string delStat = TableName("xdelsts.dat"), zones = TableName("zexception.txt"), model = TableName("PTDATA.FIL");
    // The text files are ASCII: with the mark of UTF-8 before them they are
    // UTF-8 text, read whole.
    const TFileDamage mark = TFileDamage::ByteOrderMark;
    return {
        // Copies, columns 123-126, of the middle address record; letters: its name, column 8 of line 136.
        {"presort-run addresses", ReadFile(addresses), "damaged.addresses", 0, 0, 123, 136, 8, 2,
         runWith("damaged.addresses", false), {TFileDamage::Empty, mark}},
        // The sorting-flags line (line 2): its maximum pieces per package, columns 37-41; letters: its list name, column 92.
        {"presort-run options", ReadFile(options), "damaged.options", 0, 2, 39, 2, 92, 2, runWith("damaged.options", true),
         {TFileDamage::Empty, TFileDamage::WrongLength, mark}},
        // The sample route line (line 9): its ZIP, columns 1-5.
        {"presort-run options, sample routes", ReadFile(sampled), "damaged.options", 0, 9, 3, 2, 92, 2, runSampled,
         {TFileDamage::Empty, TFileDamage::WrongLength, mark}},
        // The first count, columns 10-14, of the middle line.
        {"postal table xdelsts.dat", TableFile("xdelsts.dat"), "tables/" + delStat, 0, 0, 12, 0, 0, 2, runTables,
         {TFileDamage::WrongLength, mark}},
        // The zone, columns 21-22, of the second line.
        {"postal table zexception.txt", TableFile("zexception.txt"), "tables/" + zones, 0, 2, 22, 0, 0, 2, runTables,
         {TFileDamage::Empty, TFileDamage::WrongLength, mark}},
        {"postal table PTDATA.FIL", TableFile("PTDATA.FIL"), "tables/" + model, vxpt::DestinationRecordSize, 0, 0, 0, 0, 2,
         runTables, {}},
        // The weight line (line 4): its piece weight, columns 24-29; letters: the list name of the sorting-flags line.
        {"presort-replay statistics", stats, "damaged.stats", 0, 4, 25, 2, 120, 2, replay, {TFileDamage::WrongLength, mark}},
        // A sort-table record line: its container number, columns 17-22.
        {"presort-replay records", stats, "damaged.stats", 0, 13, 21, 0, 0, 2, replay, {TFileDamage::WrongLength, mark}},
        // The rate file's line 3: its first amount, columns 6-15; letters: its heading, which is never read.
        {"statement rate file", ReadFile(Statements / "forms" / "ps-3541-0712026-B.txt"), "forms/ps-3541-0712026-B.txt", 0,
         3, 13, 1, 11, 3, replayRates, {TFileDamage::WrongLength, TFileDamage::StrayByte, mark}, {TFileDamage::Pipe}},
    };
}

std::string Damaged(const TKind& kind, TFileDamage damage) {
    if (kind.RecordSize == 0) {
        if (damage == TFileDamage::CutMiddleLine) return vxtest::CutLine(kind.Clean, kind.Line);
        if (damage == TFileDamage::WrongLength) return vxtest::WidenLine(kind.Clean, kind.Line);
        return vxtest::DamagedText(kind.Clean, damage, kind.Line, kind.NumberColumn, kind.LetterLine, kind.LetterColumn);
    }
    if (damage != TFileDamage::NotANumber) return vxtest::DamagedRecords(kind.Clean, damage, kind.RecordSize);
    // The postal table file's number is its header's labeling-list date ("mm/dd/yyyy" at byte 0).
    std::string bytes = kind.Clean;
    bytes[3] = 'x';
    return bytes;
}

struct TCell {
    std::string Kind;
    vxtest::TDamageCase Damage;
    std::string File;
    bool Whole;
    std::shared_ptr<vxtest::TPlacedFile> Placed;  // until its run has ended
    std::future<TRun> Run;
};

TEST(RecordFileDamage, EveryPresortInputIsRefusedWithItsReasonOrReadWhole) {
    VxTempFolder temp;
    const std::vector<TKind> kinds = Kinds();
    std::map<std::string, TRun> clean;
    std::vector<TCell> cells;
    // Every cell is a tool run or two.
    vxtest::VxRunSlots slots(vxtest::TestCores());
    for (const TKind& kind : kinds) {
        const fs::path folder = fs::path(temp.Path()) / kind.Name;
        fs::create_directories((folder / kind.FileName).parent_path());
        std::ofstream(folder / kind.FileName, std::ios::binary) << kind.Clean;
        clean[kind.Name] = kind.Run(folder);
        ASSERT_EQ(clean[kind.Name].Status, 0) << kind.Name << ": " << clean[kind.Name].Log;
        for (const vxtest::TDamageCase& d : vxtest::FileDamages()) {
            // Letters go in a text field; a kind without one has no such cell.
            if (vxtest::IsLetterDamage(d.Damage) && (kind.RecordSize > 0 || kind.LetterLine == 0)) continue;
            const fs::path cell = folder.string() + " - " + d.Name;
            const std::string file = (cell / kind.FileName).string();
            auto placed = std::make_shared<vxtest::TPlacedFile>(file, d.Damage, Damaged(kind, d.Damage));
            auto among = [&](const std::vector<TFileDamage>& damages) {
                return std::find(damages.begin(), damages.end(), d.Damage) != damages.end();
            };
            const bool whole = (d.Whole && !among(kind.NotWhole)) || among(kind.ReadWhole);
            auto run = kind.Run;
            cells.push_back({kind.Name, d, file, whole, placed,
                             std::async(std::launch::async, [&slots, run, cell] { return slots.Run([&] { return run(cell); }); })});
        }
    }
    std::map<std::string, std::map<TFileDamage, TRun>> runs;
    for (TCell& c : cells) {
        runs[c.Kind][c.Damage.Damage] = c.Run.get();
        c.Placed.reset();
    }
    int refused = 0, whole = 0;
    for (TCell& c : cells) {
        SCOPED_TRACE(c.Kind + " - " + c.Damage.Name);
        const TRun& run = runs[c.Kind][c.Damage.Damage];
        const TKind& kind = *std::find_if(kinds.begin(), kinds.end(), [&](const TKind& k) { return c.Kind == k.Name; });
        if (c.Whole) {
            ++whole;
            EXPECT_NE(run.Status, kind.RefusedStatus) << run.Log;
            // Read whole: the run writes what the whole file gives (an empty
            // file has no records to give; a letter what the same letter in
            // Windows-1252 gives).
            if (c.Damage.Damage == TFileDamage::Utf8Letter || c.Damage.Damage == TFileDamage::DecomposedLetter) {
                EXPECT_EQ(run.Written, runs[c.Kind][TFileDamage::Windows1252Letter].Written);
            } else if (c.Damage.Damage == TFileDamage::Windows1252Letter) {
                EXPECT_EQ(run.Status, 0) << run.Log;
            } else if (c.Damage.Damage != TFileDamage::Empty) {
                EXPECT_EQ(run.Written, clean[c.Kind].Written);
            }
            continue;
        }
        ++refused;
        EXPECT_EQ(run.Status, kind.RefusedStatus) << run.Log;
        // The reason names the damaged file and the damage, and nothing of the run was written.
        EXPECT_NE(run.Log.find(c.File), std::string::npos) << run.Log;
        EXPECT_TRUE(vxtest::NamesTheDamage(c.Damage, run.Log)) << run.Log;
        // A letter Windows-1252 lacks, and bytes no UTF-8 holds among UTF-8
        // letters, are refused with their line, column and bytes: these
        // inputs must be exact, nothing stands in for them.
        // (The statement names the rate file's line after the reason.)
        std::string letter;
        if (c.Damage.Damage == TFileDamage::NoWindows1252Letter)
            letter = "the letter U+0142 in column " + std::to_string(kind.LetterColumn) + " has no Windows-1252 character";
        if (vxtest::IsStrayUtf8Damage(c.Damage.Damage)) {
            const std::string bytes = vxtest::StrayBytesNamed(c.Damage.Damage);
            const bool one = bytes.size() == 4;
            letter = (one ? "the byte " : "the bytes ") + bytes + " in column " + std::to_string(kind.LetterColumn + 1) +
                     (one ? " is" : " are") + " no UTF-8 text (the rest of the file is UTF-8 text)";
        }
        if (!letter.empty()) {
            const std::string line = std::to_string(kind.LetterLine);
            EXPECT_TRUE(run.Log.find(c.File + ":" + line + ": " + letter) != std::string::npos ||
                        run.Log.find(letter + " (file \"" + c.File + "\", line " + line + ")") != std::string::npos)
                << run.Log;
        }
        if (c.Damage.Damage == TFileDamage::Pipe) {
            EXPECT_NE(run.Log.find("it is a pipe, not a file"), std::string::npos);
        }
        EXPECT_EQ(run.Log.find("(the previous sort was changed)"), std::string::npos) << run.Log;
        if (kind.RefusedStatus == 3) {
            EXPECT_EQ(run.Written.count("statement.txt"), 0u);
        } else if (c.Kind.rfind("presort-replay", 0) == 0) {
            EXPECT_TRUE(run.Written.empty());
        }
    }
    std::printf("%zu file kinds: %d damaged files refused, %d read whole\n", kinds.size(), refused, whole);
}

// A rate file that lost whole lines ends with a whole line: nothing in it
// is damaged, but the statement prices lines it no longer gives. The replay
// is refused naming the first such line, and writes nothing: the issue's
// cut to the heading, and the cut after line 100 of 188.
TEST(RecordFileDamage, ARateFileThatLostWholeLinesPricesNothing) {
    VxTempFolder temp;
    const std::string whole = ReadFile(Statements / "forms" / "ps-3541-0712026-B.txt");
    auto firstLines = [&](int count) {
        std::size_t at = 0;
        for (int n = 0; n < count; ++n) at = whole.find('\n', at) + 1;
        return whole.substr(0, at);
    };
    const struct {
        const char* what;
        std::string text;
        const char* missing;
    } cases[] = {{"cut to its heading", firstLines(1), "line A 1,"}, {"cut after line 100", firstLines(100), "line F 1,"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = fs::path(temp.Path()) / c.what;
        fs::create_directories(folder / "forms");
        for (const auto& entry : fs::directory_iterator(Statements / "forms"))
            fs::copy_file(entry.path(), folder / "forms" / entry.path().filename());
        std::ofstream(folder / "forms" / "ps-3541-0712026-B.txt", std::ios::binary | std::ios::trunc) << c.text;
        const TRun run = PresortReplay(folder, (Statements / "periodicals-pv37.stats").string(), (folder / "forms").string());
        EXPECT_EQ(run.Status, 3) << run.Log;
        EXPECT_NE(run.Log.find(std::string("The rate file gives no ") + c.missing), std::string::npos) << run.Log;
        EXPECT_NE(run.Log.find((folder / "forms" / "ps-3541-0712026-B.txt").string()), std::string::npos) << run.Log;
        EXPECT_TRUE(run.Written.empty());
    }
}

}  // namespace
