// The hive files: typed values across objects and processes, damaged files,
// and the errors of the registry itself.
#include "platform/os/OutputGate.h"
#include "platform/registry/Registry.h"
#include "testsupport/VxOtherUser.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using vxreg::DataType;
using vxreg::Registry;
using vxreg::RootKey;

namespace {

// These tests drive the registry through real hive files in a temporary folder and check both what
// the objects return and what lands on disk. Each test writes through one object, often reads back
// through another or through the raw file, and collects warnings in the fixture's list. Several
// swap the environment or the file's text in mid-test, so the order of their steps matters. The
// last two fork children that write to the same hives and report back only by exit status.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vxreg::SetWarningHandler([this](const std::string& m) { warnings_.push_back(m); });
    }
    // The handler captures this fixture, so it must be cleared before the fixture is destroyed, or
    // a later warning would call into a dead object.
    void TearDown() override { vxreg::SetWarningHandler({}); }
    static void WriteFile(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    VxTestHives hives_;
    // Initialised from hives_, so it must stay declared after it: members are built in declaration
    // order.
    const std::string root_ = hives_.Folder().Path();
    std::vector<std::string> warnings_;
};

}  // namespace

TEST_F(RegistryTest, HivesLieWhereTheEnvironmentSays)
{
    EXPECT_EQ(vxreg::HiveFilePath(RootKey::CurrentUser), root_ + "/config/Vextorial/user-hive.ini");
    EXPECT_EQ(vxreg::HiveFilePath(RootKey::LocalMachine), root_ + "/machine/machine-hive.ini");
}

TEST_F(RegistryTest, EveryValueTypeRoundTripsAcrossTwoObjects)
{
    // Holds what a line-based text file could break on: a line end, the equals sign, a percent
    // sign, bytes outside ASCII, a tab and a trailing space.
    const std::string text = "line 1\r\nline 2 = 100% \x93quoted\x94\tend ";
    // Includes a zero byte, 0x3D (the equals sign) and 0x0A (a line feed), so binary data must not
    // be cut or split by the file's own syntax.
    const std::vector<uint8_t> bytes = {0x00, 0x0F, 0xFF, 0x3D, 0x0A};
    for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine}) {
        Registry writer(root);
        ASSERT_TRUE(writer.OpenKey("\\Software\\Vextorial\\Roriravidev", true));
        writer.WriteString("Text", text);
        // The name itself carries the separator, the comment sign, section brackets and outer
        // spaces; all of them must survive as part of the name.
        writer.WriteString(" odd=name;[x] ", "v");
        writer.WriteString("Empty", "");
        // The smallest 32-bit int, written as a subtraction because 2147483648 does not fit an int
        // before the minus is applied.
        writer.WriteInteger("Negative", -2147483647 - 1);
        writer.WriteBool("Flag", true);
        writer.WriteBinaryData("Bytes", bytes);
        writer.WriteBinaryData("NoBytes", {});
        writer.CloseKey();

        Registry reader(root);
        // The path differs from the writer's in case, in the missing leading backslash and in the
        // added trailing one, and must still name the same key.
        ASSERT_TRUE(reader.OpenKeyReadOnly("software\\VEXTORIAL\\roriravidev\\"));
        EXPECT_EQ(reader.ReadString("text"), text);
        EXPECT_EQ(reader.ReadString(" odd=name;[x] "), "v");
        EXPECT_TRUE(reader.ValueExists("Empty"));
        EXPECT_EQ(reader.ReadString("Empty"), "");
        EXPECT_EQ(reader.ReadInteger("Negative"), -2147483647 - 1);
        EXPECT_TRUE(reader.ReadBool("Flag"));
        EXPECT_EQ(reader.ReadBinaryData("Bytes"), bytes);
        EXPECT_TRUE(reader.ReadBinaryData("NoBytes").empty());
        EXPECT_EQ(reader.GetDataType("Bytes"), DataType::Binary);
        // A bool has no type of its own in the hive: it is stored as an integer.
        EXPECT_EQ(reader.GetDataType("Flag"), DataType::Integer);
        EXPECT_EQ(reader.GetDataType("Missing"), DataType::None);
    }
}

TEST_F(RegistryTest, AWriteOfTheValueAlreadyThereLeavesTheFileAlone)
{
    const std::string file = vxreg::HiveFilePath(RootKey::CurrentUser);
    // A changed hive is put in place as a new file, so a new inode number shows a rewrite even
    // when size and time would not. Zero stands for a file that cannot be found.
    auto inode = [&] {
        struct stat st {};
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    Registry reg(RootKey::CurrentUser);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Vextorial", true));
    reg.WriteString("VextorialMode", "Off");
    reg.WriteBool("Flag", true);
    const ino_t written = inode();
    ASSERT_NE(written, ino_t(0));
    // The same values again: the file is not replaced.
    reg.WriteString("VextorialMode", "Off");
    reg.WriteBool("Flag", true);
    EXPECT_EQ(inode(), written);
    // Another value: it is, and a second object reads it.
    reg.WriteString("VextorialMode", "Burn Test");
    EXPECT_NE(inode(), written);
    Registry reader(RootKey::CurrentUser);
    ASSERT_TRUE(reader.OpenKeyReadOnly("\\Software\\Vextorial"));
    EXPECT_EQ(reader.ReadString("VextorialMode"), "Burn Test");
    EXPECT_TRUE(reader.ReadBool("Flag"));
}

TEST_F(RegistryTest, KeysAreFoundByPathRelativeOrAbsoluteAndDeletedWithTheirSubkeys)
{
    Registry reg;
    // Without the create flag a missing key is refused and not made.
    EXPECT_FALSE(reg.OpenKey("Software\\Vextorial", false));
    ASSERT_TRUE(reg.OpenKey("Software\\Vextorial\\Roriravidev\\Multiuser", true));
    reg.WriteString("MRU1", "a");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Vextorial", false));
    ASSERT_TRUE(reg.OpenKey("Roriravidev", false));   // below the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Vextorial\\Roriravidev");
    EXPECT_EQ(reg.GetKeyNames(), std::vector<std::string>{"Multiuser"});
    // Nobody created this key by itself; it exists as a parent of the deeper path opened above.
    EXPECT_TRUE(reg.KeyExists("\\SOFTWARE"));

    EXPECT_TRUE(reg.DeleteKey("\\Software\\Vextorial"));
    EXPECT_FALSE(reg.KeyExists("\\Software\\Vextorial\\Roriravidev\\Multiuser"));
    // Software held nothing but the deleted branch, so it is gone as well: a parent without values
    // lasts only as long as something lies below it.
    EXPECT_TRUE(Registry().OpenKey("\\Software", false) == false);
}

TEST_F(RegistryTest, ReadsAndWritesRefuseWhatTheyCannotDo)
{
    Registry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Vextorial", true));
    reg.WriteString("Text", "x");
    // A missing string reads as empty, while a missing integer raises, so callers of ReadInteger
    // must check for the value first or catch.
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_THROW(reg.ReadInteger("Missing"), vxreg::ERegistryException);
    EXPECT_THROW(reg.ReadInteger("Text"), vxreg::ERegistryException);
    EXPECT_THROW(reg.ReadBinaryData("Text"), vxreg::ERegistryException);
    EXPECT_TRUE(reg.DeleteValue("Text"));
    // The second delete finds nothing and says so by its result, not by an exception.
    EXPECT_FALSE(reg.DeleteValue("Text"));

    Registry readOnly;
    ASSERT_TRUE(readOnly.OpenKeyReadOnly("Software\\Vextorial"));
    EXPECT_THROW(readOnly.WriteString("Text", "y"), vxreg::ERegistryException);
    Registry closed;
    EXPECT_THROW(closed.WriteInteger("X", 1), vxreg::ERegistryException);
}

TEST_F(RegistryTest, AMachineFolderTheUserCannotWriteGivesWayToTheUsersOwn)
{
    // A folder this user cannot make (a file stands where its parent should
    // be), as a program folder installed by another user is to this one.
    WriteFile(root_ + "/blocker", "a file where the machine folder should be");
    // Making a folder below a regular file fails for root too, whom permission bits would not
    // stop, so the test holds whoever runs it.
    setenv("VX_MACHINE_DIR", (root_ + "/blocker/machine").c_str(), 1);
    const std::string own = root_ + "/config/Vextorial/machine/machine-hive.ini";
    EXPECT_EQ(vxreg::HiveFilePath(RootKey::LocalMachine), own);
    Registry reg(RootKey::LocalMachine);
    ASSERT_TRUE(reg.OpenKey("Software\\Vextorial", true));
    EXPECT_NO_THROW(reg.WriteString("SystemID", "{1}"));
    EXPECT_EQ(reg.ReadString("SystemID"), "{1}");
    ASSERT_EQ(warnings_.size(), 1u);  // once a process, not per access
    EXPECT_NE(warnings_[0].find("The machine settings folder " + root_ + "/blocker/machine cannot be written by this user"),
              std::string::npos)
        << warnings_[0];

    // Where the user's own folder cannot be written either, writes raise
    // and keys are refused.
    WriteFile(root_ + "/blocker2", "a file where the user's folder should be");
    setenv("XDG_CONFIG_HOME", (root_ + "/blocker2/config").c_str(), 1);
    // This object opened its key while the fallback folder still worked, so the failure must show
    // at the write; the new object below meets it already at opening.
    EXPECT_THROW(reg.WriteString("X", "y"), vxreg::ERegistryException);
    Registry other(RootKey::LocalMachine);
    EXPECT_FALSE(other.OpenKey("Software\\Vextorial", true));
    EXPECT_FALSE(other.OpenKeyReadOnly("Software\\Vextorial"));
}

namespace {

// Reads the bytes unchanged, line ends included; a file that cannot be opened gives an empty
// string.
std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(RegistryTest, ADamagedHiveKeepsItsGoodLinesAndEveryDamagedCopy)
{
    const std::string path = vxreg::HiveFilePath(RootKey::CurrentUser);
    const std::string damaged = "[Software\\Vextorial]\nVextorialMode=sz:Debug\n\x01garbage without equals\n"
                                "ShowExplanations=int:1\n[Broken\nLost=sz:x\n[Software\\Other]\nKept=sz:yes\n";
    WriteFile(path, damaged);

    Registry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\Vextorial", false));
    EXPECT_EQ(reg.ReadString("VextorialMode"), "Debug");
    EXPECT_EQ(reg.ReadInteger("ShowExplanations"), 1);
    // Two, not three: Lost must not slip into the last good section before the broken one.
    EXPECT_EQ(reg.GetValueNames().size(), 2u);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Other"));
    EXPECT_EQ(reg.ReadString("Kept"), "yes");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Vextorial", false));
    ASSERT_EQ(warnings_.size(), 1u);   // once per file, not per read
    // The warning names the first bad line, here the third.
    EXPECT_NE(warnings_[0].find("line 3"), std::string::npos);

    // The next write keeps the damaged file and writes every good line again.
    reg.WriteString("VextorialMode", "On");
    ASSERT_EQ(warnings_.size(), 2u);
    EXPECT_NE(warnings_[1].find(path + ".damaged.1"), std::string::npos);
    EXPECT_EQ(FileText(path + ".damaged.1"), damaged);
    Registry other;
    ASSERT_TRUE(other.OpenKeyReadOnly("Software\\Vextorial"));
    EXPECT_EQ(other.ReadString("VextorialMode"), "On");
    EXPECT_EQ(other.ReadInteger("ShowExplanations"), 1);
    ASSERT_TRUE(other.OpenKeyReadOnly("\\Software\\Other"));
    EXPECT_EQ(other.ReadString("Kept"), "yes");

    // A second damage keeps a second copy beside the first.
    WriteFile(path, FileText(path) + "bad line\n");
    // Opened again after the file was changed from outside, so that the write below starts from
    // the newly damaged text.
    ASSERT_TRUE(reg.OpenKey("\\Software\\Vextorial", false));
    reg.WriteString("VextorialMode", "Off");
    EXPECT_EQ(FileText(path + ".damaged.1"), damaged);
    // The number in the name goes up with each damaged copy, so the first copy stays byte for byte
    // as it was.
    EXPECT_NE(FileText(path + ".damaged.2").find("bad line"), std::string::npos);
    EXPECT_EQ(FileText(path).find("bad line"), std::string::npos);
}

TEST_F(RegistryTest, WarningsBeforeAHandlerReachTheFirstHandlerSet)
{
    // Takes away the handler SetUp installed, so that the warning below arises while nobody
    // listens.
    vxreg::SetWarningHandler({});
    const std::string path = vxreg::HiveFilePath(RootKey::LocalMachine);
    WriteFile(path, "[Software]\nbroken\n");
    Registry reg(RootKey::LocalMachine);
    EXPECT_TRUE(reg.KeyExists("Software"));
    EXPECT_TRUE(warnings_.empty());

    vxreg::SetWarningHandler([this](const std::string& m) { warnings_.push_back(m); });
    // Setting the handler delivers the held warning within the call itself, with no further
    // registry access.
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find(path), std::string::npos);
    vxreg::SetWarningHandler([this](const std::string& m) { warnings_.push_back(m); });
    EXPECT_EQ(warnings_.size(), 1u);   // handed over once
}

TEST_F(RegistryTest, ParseRejectsEachKindOfBadLine)
{
    const char* bad[] = {
        "Name=sz:x\n",                       // a value before any key
        "[Key\n",                            // unclosed section
        "[Key]\nName=dword:1\n",             // unknown type
        "[Key]\nName=int:12x\n",             // not a number
        "[Key]\nName=int:4294967296\n",      // out of range
        "[Key]\nName=bin:ABC\n",             // odd digits
        "[Key]\nName=sz:100%\n",             // broken escape
    };
    // Each text must fail and leave no value behind, though its key may exist. For example,
    // 4294967296 is 2 to the power of 32 and fits no 32-bit integer, and ABC has three digits
    // where each byte takes two.
    for (const char* text : bad) {
        vxreg::HiveData hive;
        int line = 0;
        EXPECT_FALSE(vxreg::ParseHive(text, hive, line)) << text;
        for (const auto& [path, key] : hive)
            EXPECT_TRUE(key.values.empty()) << text;
    }
    vxreg::HiveData hive;
    int line = 0;
    // Comments, empty lines and Windows line ends are not damage.
    EXPECT_TRUE(vxreg::ParseHive("; comment\r\n\r\n[A\\B]\r\nx=int:-5\r\n", hive, line));
    // The section A\B is filed under its lower-case path, while the value x is found as X.
    // Indexing would add an empty entry on a miss, so only a real hit gives -5.
    EXPECT_EQ(hive["a\\b"].values["X"].number, -5);
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue)
{
    constexpr int kWriters = 4, kValues = 25;
    ASSERT_TRUE(Registry().OpenKey("Software\\Vextorial", true));
    std::vector<pid_t> children;
    for (int w = 0; w < kWriters; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int failures = 0;
            for (int i = 0; i < kValues; ++i) {
                try {
                    // A new object for every write makes the four children interleave on the file.
                    // If one child wrote back a state read before another's write, that other
                    // value would vanish and the count below would fall short of 4 * 25 = 100.
                    Registry reg;
                    reg.OpenKey("Software\\Vextorial", true);
                    reg.WriteInteger("W" + std::to_string(w) + "V" + std::to_string(i), i);
                } catch (...) {
                    ++failures;
                }
            }
            // Ends the child without running destructors or exit handlers, so it neither cleans up
            // the parent's fixture nor carries on with the other tests.
            _exit(failures == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    Registry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly("Software\\Vextorial"));
    EXPECT_EQ(reg.GetValueNames().size(), static_cast<size_t>(kWriters * kValues));
    EXPECT_EQ(reg.ReadInteger("W3V24"), 24);
    // Covers the parent's reading only: a child's warnings go to its own copy of the list.
    EXPECT_TRUE(warnings_.empty());
}

// The machine hive's lock file is one every user of the installation may
// open: another user who holds its lock holds no write for ever. The wait
// ends with the run's end signal (and after a minute without one), and
// the write fails with the reason.
TEST_F(RegistryTest, AnotherUsersLockOfTheMachineHiveEndsWithTheRunsEndSignal)
{
    if (!vxtest::CanActAsOtherUser())
        GTEST_SKIP() << vxtest::kNeedsRoot;
    // Opens the machine hive afresh at each use. It checks with EXPECT because ASSERT returns
    // without a value, which a lambda returning a pointer cannot do.
    const auto machine = [] {
        auto reg = std::make_unique<Registry>(RootKey::LocalMachine);
        EXPECT_TRUE(reg->OpenKey("Software\\Vextorial", true));
        return reg;
    };
    // Must come before the holder starts: this write leaves the lock file behind, and the holder
    // opens it without creating it.
    machine()->WriteString("SystemID", "{1}");
    const std::string lock = vxreg::HiveFilePath(RootKey::LocalMachine) + ".lock";
    // The other user needs search permission on both folders to reach the lock file.
    for (const std::string& folder : {root_, root_ + "/machine"})
        ::chmod(folder.c_str(), 0755);
    const vxtest::THeldByOtherUser holder([&] {
        // Read access is enough, since flock does not ask for a descriptor open for writing.
        const int fd = ::open(lock.c_str(), O_RDONLY);
        return fd >= 0 && ::flock(fd, LOCK_EX) == 0;
    });
    ASSERT_TRUE(holder.Holds());
    // The end signal is noted in a child, so the test process itself never counts as ended.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Waits until this process is really blocked on the lock before noting the signal; noted
        // earlier, it would test a refusal up front and not the end of a wait.
        std::thread([] {
            while (!vxtest::WaitsForALock(::getpid()))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            vxos::NoteEndSignal(SIGTERM);
        }).detach();
        try {
            // The exit status tells the outcomes apart: 0 for the expected reason, 2 for another
            // registry error, 1 when the write went through despite the held lock.
            machine()->WriteString("SystemID", "{2}");
        } catch (const vxreg::ERegistryException& e) {
            ::_exit(std::string(e.what()).find("the run was ended by signal 15") != std::string::npos ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The failed write left the old value in place.
    EXPECT_EQ(machine()->ReadString("SystemID"), "{1}");
}
