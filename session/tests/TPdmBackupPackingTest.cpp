// Packing and unpacking of list backups and multi-file archives, the one
// stream of blocks packed on several threads, damaged archives, cancelling,
// write failures, status texts, backup kinds and the 90-day clean-up.
#include "session/backup/Bzip2File.h"
#include "session/backup/TPdmBackup.h"

#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxTestCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace sessiontest;

namespace {

// The seed fixes the sequence, since the standard defines mt19937 exactly: one size and seed give
// the same bytes on every run, so a failure can be repeated. The values run from 0 to 6.
std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random() % 7);  // compressible, not trivial
    return bytes;
}

// Every byte value, no runs to speak of: blocks that barely shrink.
std::string NoiseBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (auto& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// "aaaabbbbaaaa...": runs of exactly four, which the first, run-length
// stage of bzip2 grows most (4 bytes to 5).
std::string RunsOfFour(std::size_t size)
{
    // With i / 4 as the run's number, bytes 0 to 3 are 'a', 4 to 7 are 'b', 8 to 11 'a' again. A
    // size that is no multiple of four ends in a shorter run.
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = (i / 4) % 2 ? 'b' : 'a';
    return bytes;
}

// Reads until Read gives 0, appending just the bytes it returned, because the rest of the buffer
// may hold an earlier piece. What the reader raises on a damaged file passes through to the
// caller.
std::string UnpackWhole(const std::string& file)
{
    Bzip2Reader reader(file);
    std::string bytes;
    std::vector<char> buffer(65536);
    while (const std::size_t got = reader.Read(buffer.data(), buffer.size()))
        bytes.append(buffer.data(), got);
    return bytes;
}

// Googletest builds a new fixture for each test, so the folder, the backup module and the log
// start afresh. Archives are made and read through `backup`, or directly with the bzip2 classes,
// inside `home`.
class PackingTest : public ::testing::Test {
protected:
    TempHome home;
    TPdmBackup backup;
    // The texts alone, in the order logged and without their level; tests look at the last one to
    // see how an operation ended.
    std::vector<std::string> log;

    void SetUp() override
    {
        backup.Logger = [this](TVxLogLevel, const std::string& text) { log.push_back(text); };
    }
};

}  // namespace

TEST_F(PackingTest, SingleFileArchiveIsTheFileAloneInOneBzip2Stream)
{
    // More than three full blocks of bzip2 -1 (99 981 bytes each), so the stream must carry
    // several blocks.
    const std::string bytes = RandomBytes(300000, 1);
    const std::string source = home.Write("list.fbk", bytes);
    TVxPlainProgress dialog;
    dialog.SetTask("Backing up list");

    ASSERT_TRUE(backup.CompressFile(source, home / "list.zcb", &dialog));

    // Any bzip2 tool reads it back byte for byte, with no header lines.
    EXPECT_EQ(Capture("bzip2 -dc '" + (home / "list.zcb") + "'"), bytes);
    // 100k blocks: the stream header says "BZh1".
    EXPECT_EQ(ReadFile(home / "list.zcb").substr(0, 4), "BZh1");
    // The dialog got its task back, and the run reported its bytes.
    EXPECT_EQ(dialog.GetTask(), "Backing up list");
    // Listing names only the top level: the source, the archive and the folders of the test home.
    // A working file left beside the archive would show here.
    EXPECT_EQ(Listing(home.path()), "config\ndata\nlist.fbk\nlist.zcb\nmachine\ntmp\n");
}

// Each input is packed in uneven pieces, then checked in turn by the writer's own counts, by
// Bzip2Reader and by the bzip2 tool. Where one block holds it all, the stream must also equal the
// tool's byte for byte.
TEST_F(PackingTest, WriterMakesOneStandardStreamOfBlocksPackedApart)
{
    const std::size_t chunk = kBzip2ChunkSize;  // always one block
    // bzip2 -1 fills a block with 100 000 - 19 bytes without runs.
    const std::size_t fullBlock = 100000 - 19;
    // False for oneBlock just skips the byte comparison; it does not assert several blocks. Runs
    // of four are the hard case for a one-block chunk: 79 984 such bytes grow to 99 980, barely
    // inside 99 981. The long run is the opposite: 255 equal bytes shrink to 5, so 3 000 000 come
    // to 58 825.
    const struct {
        const char* name;
        std::string bytes;
        bool oneBlock;  // then the stream is the very one bzip2 -1 makes
    } cases[] = {
        {"empty", "", true},
        {"one byte", "x", true},
        {"the chunk that is always one block", RandomBytes(chunk, 6), true},
        {"that chunk and a byte", RandomBytes(chunk + 1, 7), false},
        {"bytes without runs filling a block", NoiseBytes(fullBlock, 12), true},
        {"a byte over that block", NoiseBytes(fullBlock + 1, 13), false},
        {"many blocks", RandomBytes(1000000, 8), false},
        {"runs of four filling the chunk", RunsOfFour(chunk), true},
        {"runs of four over many blocks", RunsOfFour(7 * chunk + 3), false},
        {"a run longer than a chunk may take", std::string(3000000, 'z'), false},
        {"random bytes", NoiseBytes(600000, 9), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string input = home.Write("input", c.bytes);
        const std::string packed = home / "packed.zcb";
        // Starting from 0, this also suits the empty input, whether or not a progress call comes
        // for it.
        std::int64_t reported = 0;
        std::int64_t position = 0;
        // A lambda, so that EXPECT_NO_THROW covers the whole packing and the writer is destroyed
        // before the file is read back.
        const auto pack = [&] {
            Bzip2Writer writer(packed);
            writer.OnProgress = [&](std::int64_t at) { reported = at; };
            // Pieces that end neither on a chunk nor on a piece before.
            for (std::size_t at = 0; at < c.bytes.size(); at += 7777)
                writer.Write(c.bytes.data() + at, std::min<std::size_t>(7777, c.bytes.size() - at));
            writer.Close();
            position = writer.Position();
        };
        EXPECT_NO_THROW(pack());
        EXPECT_EQ(position, static_cast<std::int64_t>(c.bytes.size()));
        // Position and the last progress report both count bytes taken in, not packed bytes
        // written out.
        EXPECT_EQ(reported, static_cast<std::int64_t>(c.bytes.size()));
        const std::string stream = ReadFile(packed);
        EXPECT_EQ(stream.substr(0, 4), "BZh1");

        // Our strict reader takes it whole: one stream, nothing after it.
        std::string unpacked;
        EXPECT_NO_THROW(unpacked = UnpackWhole(packed));
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both strings on a mismatch,
        // up to megabytes of them.
        EXPECT_TRUE(unpacked == c.bytes);

        // And so does the bzip2 tool, with its own checks of every CRC.
        EXPECT_EQ(VxRunCommand("bzip2 -tq '" + packed + "'"), 0);
        EXPECT_TRUE(Capture("bzip2 -dc '" + packed + "'") == c.bytes);
        if (c.oneBlock) {
            // The -1 gives the tool the same block size. Streams of several blocks are left out,
            // since the writer may end its blocks elsewhere than the tool does and still be
            // correct.
            EXPECT_TRUE(Capture("bzip2 -1 -c < '" + input + "'") == stream);
        }
    }
}

TEST_F(PackingTest, WriterCancelledOrAbandonedMidwayStopsCleanly)
{
    const std::string bytes = RandomBytes(3000000, 10);
    {
        Bzip2Writer writer(home / "cancelled.zcb");
        writer.Write(bytes.data(), bytes.size() / 2);
        writer.Cancel();
        EXPECT_THROW(writer.Write(bytes.data(), 100), EBzip2Cancelled);
        EXPECT_THROW(writer.Close(), EBzip2Cancelled);
        // The position stays at the 1 500 000 bytes accepted before the cancel; the 100 refused
        // bytes are not counted.
        EXPECT_EQ(writer.Position(), static_cast<std::int64_t>(bytes.size() / 2));
    }
    {
        // Chunks still packing when the writer goes: its workers are let go.
        Bzip2Writer writer(home / "abandoned.zcb");
        writer.Write(bytes);
    }
    // Neither is a whole stream.
    EXPECT_NE(VxRunCommand("bzip2 -tq '" + (home / "cancelled.zcb") + "' 2>/dev/null"), 0);
    // Checked after both scopes, when the writers are destroyed. The tool also fails on a file
    // that is not there, so this does not tell whether an unfinished file is kept or deleted.
    EXPECT_NE(VxRunCommand("bzip2 -tq '" + (home / "abandoned.zcb") + "' 2>/dev/null"), 0);
}

TEST_F(PackingTest, WriterRaisesWhenItsFileCannotBeWritten)
{
    // Linux opens /dev/full normally and fails every write to it with "No space left on device",
    // so the error comes from writing; the missing folder below fails already in the constructor.
    ASSERT_TRUE(Exists("/dev/full"));
    EXPECT_THROW(Bzip2Writer(home / "no such folder/x.zcb"), EBzip2Error);

    // A few bytes wait in the writer until Close, so the error appears there. The 2 000 000 noise
    // bytes fill about twenty blocks, and some reach the device while Write is still running.
    const struct {
        const char* name;
        std::string bytes;
        bool raisedByWrite;  // a big stream fills the disk before its end
    } cases[] = {
        {"small", "a few bytes", false},
        {"big", NoiseBytes(2000000, 11), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bzip2Writer writer("/dev/full");
        std::string failure;
        // Stays true if Write raises, and turns false only once Write has returned. If neither
        // call raises, `failure` stays empty and the search for the message fails the test.
        bool inWrite = true;
        try {
            writer.Write(c.bytes);
            inWrite = false;
            writer.Close();
        } catch (const EBzip2Error& e) {
            failure = e.what();
        }
        EXPECT_NE(failure.find("Unable to write /dev/full: No space left on device"), std::string::npos) << failure;
        EXPECT_EQ(inWrite, c.raisedByWrite);
        // The stream lost its bytes: nothing more is taken, nor ended.
        EXPECT_THROW(writer.Write("more"), EBzip2Error);
        EXPECT_THROW(writer.Close(), EBzip2Error);
    }
}

TEST_F(PackingTest, SeveralFilesAreFramedByTheHeaderLines)
{
    const std::string a = home.Write("A.log", "alpha");
    const std::string b = home.Write("B.log", "");
    const std::string c = home.Write("C.log", "gamma\r\n");
    ASSERT_TRUE(backup.CompressFiles({a, b, c}, home / "logs.txt.bz2", nullptr));

    // The content is followed directly by its closing marker, with no line end added
    // ("alpha<<<<<<<<"). One more marker line separates a file from the next, and none follows the
    // last. The empty B.log still gets its header and both markers.
    const std::string expected = "File: " + a + "\r\n>>>>>>>>\r\nalpha<<<<<<<<\r\n"
                                 "<<<<<<<<\r\nFile: " + b + "\r\n>>>>>>>>\r\n<<<<<<<<\r\n"
                                 "<<<<<<<<\r\nFile: " + c + "\r\n>>>>>>>>\r\ngamma\r\n<<<<<<<<\r\n";
    EXPECT_EQ(Capture("bzip2 -dc '" + (home / "logs.txt.bz2") + "'"), expected);
}

TEST_F(PackingTest, DecompressRestoresTheBytesAndScalesTheDialog)
{
    const std::string bytes = RandomBytes(200000, 2);
    ASSERT_TRUE(backup.CompressFile(home.Write("x.fbk", bytes), home / "x.zcb", nullptr));
    TVxPlainProgress dialog;
    dialog.SetTask("Restoring x");
    // A maximum unlike any size in this run, so the check at the end shows that the dialog's own
    // scale was put back.
    dialog.SetMax(5);

    ASSERT_TRUE(backup.DecompressFile(home / "x.zcb", home / "x.out", &dialog));
    EXPECT_EQ(ReadFile(home / "x.out"), bytes);
    EXPECT_EQ(dialog.GetTask(), "Restoring x");
    EXPECT_EQ(dialog.GetMax(), 5);
}

TEST_F(PackingTest, DamagedArchivesAreRefusedAndLeaveNoTarget)
{
    const std::string bytes = RandomBytes(250000, 3);
    ASSERT_TRUE(backup.CompressFile(home.Write("good.fbk", bytes), home / "good.zcb", nullptr));
    const std::string good = ReadFile(home / "good.zcb");
    std::string flipped = good;
    // Flips four bits in the middle of the file, well past the stream header, so the signature is
    // still right and the fault has to be found in the packed data.
    flipped[good.size() / 2] ^= 0x55;

    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"not bzip2", "This is a plain text file, not a backup."},
        {"cut short", good.substr(0, good.size() / 2)},
        {"corrupt block", flipped},
        {"trailing data", good + "junk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = home.Write("bad.zcb", c.content);
        // Damage is raised as an exception, whereas a cancel makes the call return false. A whole
        // stream with bytes after it counts as damaged too.
        EXPECT_THROW(backup.DecompressFile(archive, home / "bad.out", nullptr), EBzip2Damaged);
        EXPECT_FALSE(Exists(home / "bad.out"));
    }
    EXPECT_EQ(log.back(), "dmBackup: Error during decompression.");
}

TEST_F(PackingTest, CancelledCompressionLeavesNoArchive)
{
    const std::string source = home.Write("big.fbk", RandomBytes(2000000, 4));
    // A previous archive under the final name stays as it was.
    home.Write("big.zcb", "previous backup");
    TVxPlainProgress dialog;
    int calls = 0;
    dialog.OnProcessMessages = [&](TVxPlainProgress& d) {
        // Equality with 3 asks for the cancel once, at the third call. With fewer calls nothing
        // would be cancelled and the test would fail, so the source has to be big enough.
        if (++calls == 3)
            d.Cancel();
    };
    EXPECT_FALSE(backup.CompressFile(source, home / "big.zcb", &dialog));
    // The old archive survives because the final name is not touched until packing has succeeded.
    EXPECT_EQ(ReadFile(home / "big.zcb"), "previous backup");
    EXPECT_EQ(log.back(), "dmBackup: Compression cancelled.");
    EXPECT_EQ(Listing(home.path()), "big.fbk\nbig.zcb\nconfig\ndata\nmachine\ntmp\n");
}

TEST_F(PackingTest, CancelledDecompressionDeletesThePartlyWrittenTarget)
{
    ASSERT_TRUE(backup.CompressFile(home.Write("big.fbk", RandomBytes(2000000, 5)), home / "big.zcb", nullptr));
    TVxPlainProgress dialog;
    int calls = 0;
    dialog.OnProcessMessages = [&](TVxPlainProgress& d) {
        if (++calls == 3)
            d.Cancel();
    };
    // Starts as true so that, should the call raise, the check for false fails as well.
    bool result = true;
    EXPECT_NO_THROW(result = backup.DecompressFile(home / "big.zcb", home / "big.out", &dialog));
    EXPECT_FALSE(result);
    EXPECT_FALSE(Exists(home / "big.out"));
    EXPECT_EQ(log.back(), "dmBackup: Decompression cancelled.");
}

TEST(BackupTypes, StatusTextsAndKindNames)
{
    const std::pair<int, const char*> statuses[] = {
        {0, "Backup Failed"}, {1, "Backup OK"}, {2, "Backup Cancelled"}, {3, "List Not Open"},
        {4, "Unknown"},       {-1, "Unknown"},
    };
    for (const auto& [status, text] : statuses)
        EXPECT_EQ(TPdmBackup::StatusText(status), text) << status;

    const char* kinds[] = {"close-issue", "rollback", "schema", "send-list",
                           "service-list", "updated-roriravidev", "reverted-roriravidev"};
    // Ties each name to its enumerator's number, 0 to 6. Inserting or reordering a kind shifts the
    // pairs and fails here.
    for (int k = 0; k < 7; ++k)
        EXPECT_EQ(ListBackupKindName(static_cast<TListBackupKind>(k)), kinds[k]);
}

TEST_F(PackingTest, PruneDeletesOnlyListBackupsOlderThan90Days)
{
    const auto now = fs::file_time_type::clock::now();
    // Sets the file time back from the one `now` shared by the whole test. 91 and 89 days lie a
    // day either side of the limit, too far for the test's running time to matter.
    const auto age = [&](const std::string& path, int days) {
        fs::last_write_time(path, now - std::chrono::hours(24 * days));
    };
    const std::string folder = home / "tmp";
    age(home.Write("tmp/old.zcb", "x"), 91);
    age(home.Write("tmp/recent.zcb", "x"), 89);
    age(home.Write("tmp/OLDER.ZCB", "x"), 200);
    age(home.Write("tmp/old.zcr", "x"), 200);
    age(home.Write("tmp/old.zcl", "x"), 200);
    fs::create_directory(folder + "/sub.zcb");
    age(home.Write("tmp/sub.zcb/inner.zcb", "x"), 200);
    // Set last, because writing inner.zcb into the folder renews the folder's own time.
    age(folder + "/sub.zcb", 200);

    backup.PruneBackupsIn(folder);
    // OLDER.ZCB is gone, so the ending is matched in either case. The folder named like a backup
    // stays with its old content: pruning neither removes it nor goes into it.
    EXPECT_EQ(Listing(folder), "old.zcl\nold.zcr\nrecent.zcb\nsub.zcb\n");
    EXPECT_TRUE(Exists(folder + "/sub.zcb/inner.zcb"));
}

TEST_F(PackingTest, PruneLeavesAHeldBackupUntilItsHoldEnds)
{
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 100);
    const std::string folder = home / "tmp";
    const std::string held = home.Write("tmp/News close-issue 2025-01-06 1.zcb", "x");
    fs::last_write_time(held, old);
    {
        // Held under another spelling of the same file.
        const TPdmBackup::THold hold = backup.HoldBackup(folder + "/./" + fs::path(held).filename().string());
        backup.PruneBackupsIn(folder);
        EXPECT_TRUE(Exists(held));
    }
    backup.PruneBackupsIn(folder);
    EXPECT_FALSE(Exists(held));
}

TEST_F(PackingTest, PruneRemovesTheTemporaryFilesOfEndedRunsOnly)
{
    // A process that has ended, and this one, which runs.
    const pid_t gone = ::fork();
    // The child leaves by _exit, without running the exit handlers or flushing the output buffers
    // it copied from the test. The parent then collects it, since an ended process not yet waited
    // for still counts as existing.
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());
    const std::string folder = home / "tmp";
    // All are newly written, so age plays no part: the process number in the name decides. The
    // files of the ended process go, those of this one stay, and so do ~notes.zct, which has no
    // number, and the ordinary list.
    for (const std::string& name :
         {"~" + dead + "-0123456789abcdef.zct", "~" + dead + "-0123456789abcdef.zcl",
          ".News.zcb.~" + dead + "-0123456789abcdef.part", ".Issue 3_ March.zcl.~" + dead + "-0123456789abcdef.fdb",
          "~" + alive + "-0123456789abcdef.zct", ".News.zcb.~" + alive + "-0123456789abcdef.part", std::string("~notes.zct"),
          std::string("News.zcl")})
        home.Write("tmp/" + name, "x");
    // A folder of the ended process, with a file inside, so removing it has to take its content
    // too.
    fs::create_directory(folder + "/.~" + dead + "-pipe-Ab12Cd");
    home.Write("tmp/.~" + dead + "-pipe-Ab12Cd/backup.fbk", "x");

    backup.PruneBackupsIn(folder);
    EXPECT_EQ(Listing(folder), ".News.zcb.~" + alive + "-0123456789abcdef.part\nNews.zcl\n~" + alive +
                                   "-0123456789abcdef.zct\n~notes.zct\n");
}
