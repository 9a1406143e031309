// File searches, file-name checks, links, the Java runtime and temporary
// files, on real folders.
#include "foundation/system/VxFileUtil.h"
#include "testsupport/VxOtherUser.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Folder order is not fixed, so the names are sorted before comparing. Capitals sort before small
// letters, which puts "B.ZCB" ahead of "a.zcb".
std::vector<std::string> Names(const TVxFileSearchResults& results)
{
    std::vector<std::string> names;
    for (const TSearchRec& rec : results)
        names.push_back(rec.Name);
    std::sort(names.begin(), names.end());
    return names;
}

// Sets an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied because setenv may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was not set before is removed again and not left behind empty. The name
        // is kept as a pointer only, so it must outlive the object, as a literal does.
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

TEST(VxFileUtil, SearchesFindOrdinaryFilesByMaskInMaskOrder)
{
    VxTempFolder dir;
    dir.Write("a.zcb", "12345");
    dir.Write("B.ZCB");
    dir.Write("c.log", "1");
    dir.Write(".hidden.zcb");
    fs::create_directory(dir.File("folder.zcb"));

    // The list starts with a stale entry to show that a search replaces earlier results. The mask
    // ignores case, and the hidden file and the folder are left out although their names end in
    // .zcb.
    TVxFileSearchResults results {TSearchRec {"stale"}};
    SearchFiles(dir.Path(), "*.zcb", nullptr, results);
    EXPECT_EQ(Names(results), (std::vector<std::string>{"B.ZCB", "a.zcb"}));
    const auto a = std::find_if(results.begin(), results.end(), [](auto& r) { return r.Name == "a.zcb"; });
    EXPECT_EQ(a->Size, 5);
    EXPECT_GT(a->Time, 40000.0);

    SearchFilesByMasks(dir.Path(), {"*.none", "*.log", "*.zcb"}, 1, nullptr, results);
    ASSERT_EQ(results.size(), 3u);
    // Results follow the order of the masks: nothing matches "*.none", then c.log comes before
    // both .zcb files.
    EXPECT_EQ(results[0].Name, "c.log");
    SearchFiles(dir.Path(), "*.*", nullptr, results);
    EXPECT_EQ(results.size(), 3u);
    // A folder that does not exist gives an empty list, and the three earlier results are gone.
    SearchFiles(dir.File("missing"), "*", nullptr, results);
    EXPECT_TRUE(results.empty());
}

TEST(VxFileUtil, ASearchReportsEachFileAndStopsWhenCancelled)
{
    VxTempFolder dir;
    for (int i = 0; i < 5; ++i)
        dir.Write("f" + std::to_string(i) + ".txt");
    std::vector<std::string> lines;
    // The cancel check reads the list that the report fills, so it turns true after the second of
    // five files. The search keeps those two.
    TVxSearchProgress progress {[&](const std::string& line) { lines.push_back(line); },
                                [&] { return lines.size() >= 2; }};
    TVxFileSearchResults results;
    SearchFiles(dir.Path(), "*.txt", &progress, results);
    EXPECT_EQ(results.size(), 2u);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], dir.Path() + "/" + results[0].Name);

    // Without this the two old lines would cancel the new search from the start. Afterwards the
    // cancellation has to end the whole search, so the second mask adds nothing to the two files
    // found.
    lines.clear();
    SearchFilesByMasks(dir.Path(), {"*.txt", "*.txt"}, 0, &progress, results);
    EXPECT_EQ(results.size(), 2u);
}

TEST(VxFileUtil, FileSizeOfTheFirstMatch)
{
    VxTempFolder dir;
    dir.Write("only.fdb", std::string(70000, 'x'));
    EXPECT_EQ(GetFileSize64(dir.File("only.fdb")), 70000);
    // The name may be a mask, matched without regard to case. No match gives 0, the same answer as
    // an empty file.
    EXPECT_EQ(GetFileSize64(dir.File("*.FDB")), 70000);
    EXPECT_EQ(GetFileSize64(dir.File("none.fdb")), 0);
}

TEST(VxFileUtil, ValidateFileNameReportsPathAndNameProblems)
{
    VxTempFolder dir;
    std::vector<std::string> messages;
    EXPECT_FALSE(ValidateFileName(dir.File("missing/list.log"), "log", messages));
    // The second argument is the word put into the message. Messages are added to the caller's
    // list, which is why this one turns up again in the last check below.
    EXPECT_EQ(messages, std::vector<std::string>{"The log file name path is invalid or not accessible."});

    const std::string fresh = dir.File("new.log");
    // Blanks around the name are ignored. A file that did not exist is created empty and stays
    // there, while an existing one keeps its seven bytes.
    EXPECT_TRUE(ValidateFileName("  " + fresh + " ", "log", messages));
    EXPECT_TRUE(fs::exists(fresh));
    EXPECT_EQ(fs::file_size(fresh), 0u);
    dir.Write("kept.log", "content");
    EXPECT_TRUE(ValidateFileName(dir.File("kept.log"), "log", messages));
    EXPECT_EQ(fs::file_size(dir.File("kept.log")), 7u);

    fs::create_directory(dir.File("afolder"));
    EXPECT_FALSE(ValidateFileName(dir.File("afolder"), "backup", messages));
    // The two good names added nothing. The second failure is set off from the first by an empty
    // line.
    EXPECT_EQ(messages, (std::vector<std::string>{"The log file name path is invalid or not accessible.", "",
                                                  "The backup file name is invalid or not accessible."}));
}

TEST(VxFileUtil, ModuleFoldersAreSearchedInOrderPyBeforePyc)
{
    VxTempFolder dir;
    dir.Write("prog/lib/mod.pyc");
    dir.Write("other/mod.py");
    std::string found;
    // Relative entries are taken from the base folder given as second argument, so "lib" means
    // prog/lib. It comes before the other folder in the list and wins, even though it holds only
    // mod.pyc.
    EXPECT_TRUE(FindModuleFolder({"", "lib", dir.File("other")}, dir.File("prog"), found, "mod"));
    EXPECT_EQ(found, dir.File("prog/lib"));
    EXPECT_TRUE(FindModuleFolder({"..", dir.File("other"), "lib"}, dir.File("prog"), found, "mod"));
    EXPECT_EQ(found, dir.File("other"));
    EXPECT_FALSE(FindModuleFolder({".", "nothing"}, dir.File("prog"), found, "mod"));
    // A failed search clears the result, so the folder found before cannot be mistaken for an
    // answer.
    EXPECT_EQ(found, "");
}

TEST(VxFileUtil, LinksAndLongPaths)
{
    VxTempFolder dir;
    dir.Write("jdk-11/bin/java");
    fs::create_directory_symlink(dir.File("jdk-11"), dir.File("current"));
    // The link stores only "java", relative to its own folder. GetReparseTarget is expected to
    // return the full path all the same.
    fs::create_symlink("java", dir.File("jdk-11/bin/javalink"));
    // A link to a folder counts as a junction and a link to a file as a symbolic link. A plain
    // folder is neither, and asking for its target fails.
    EXPECT_TRUE(IsJunction(dir.File("current")));
    EXPECT_TRUE(IsSymbolicLink(dir.File("jdk-11/bin/javalink")));
    EXPECT_FALSE(IsJunction(dir.File("jdk-11/bin/javalink")));
    EXPECT_FALSE(IsSymbolicLink(dir.File("jdk-11")));
    std::string target;
    EXPECT_TRUE(GetReparseTarget(dir.File("jdk-11/bin/javalink"), target));
    EXPECT_EQ(target, dir.File("jdk-11/bin/java"));
    EXPECT_FALSE(GetReparseTarget(dir.File("jdk-11"), target));

    EXPECT_EQ(GetLongPathForm(dir.File("jdk-11/bin/java")), dir.File("jdk-11/bin/java"));
    // A mask or a name that does not exist has no long form and gives an empty string, whereas
    // NormalizeFileName returns a relative name as it came.
    EXPECT_EQ(GetLongPathForm(dir.File("jdk-11/bin/*")), "");
    EXPECT_EQ(GetLongPathForm(dir.File("nothing")), "");
    EXPECT_EQ(NormalizeFileName(dir.File("jdk-11/bin/java")), dir.File("jdk-11/bin/java"));
    EXPECT_EQ(NormalizeFileName("relative/name.fdb"), "relative/name.fdb");
}

TEST(VxFileUtil, JavaRuntimeIsFoundByThePathFolderNames)
{
    VxTempFolder dir;
    dir.Write("jdk-11/bin/java");
    dir.Write("jre-linked/bin/real-java");
    fs::create_directory_symlink(dir.File("jdk-11"), dir.File("Java-current"));
    fs::create_symlink("real-java", dir.File("jre-linked/bin/java"));
    struct Case { std::string path; std::string expected; };
    // The choice goes by folder names in PATH, so the /opt and /x folders need not exist. The kind
    // of name outranks the position: adoptopenjdk-8 comes last in its list and still beats jdk and
    // JAVA. A folder link is replaced by its target before the program name is added, giving
    // jdk-11/java without bin.
    const Case cases[] = {
        {"/usr/bin:/opt/jdk-11/bin", "/opt/jdk-11/bin/java"},
        {"/opt/jdk-11/bin/:/usr/lib/jre/bin", "/usr/lib/jre/bin/java"},                 // jre before jdk
        {"/x/jdk/bin:/x/JAVA/bin:/x/adoptopenjdk-8/bin", "/x/adoptopenjdk-8/bin/java"},
        {"/usr/bin:/bin", ""},
        {dir.File("Java-current"), dir.File("jdk-11/java")},                                    // a junction
        {dir.File("jre-linked/bin"), dir.File("jre-linked/bin/real-java")},                     // a linked program
    };
    for (const Case& c : cases) {
        // Lives for one round of the loop, so PATH is restored before the next case is set.
        ScopedEnv path("PATH", c.path);
        EXPECT_EQ(FindJavaRuntime("java"), c.expected) << c.path;
    }
}

TEST(VxFileUtil, UniqueTempFilesGetTheirExtensionInThePrivateTempFolder)
{
    VxTempFolder tmp;
    ScopedEnv env("TMPDIR", tmp.Path());
    const std::string dir = GetProgramTempDir();
    EXPECT_EQ(dir, tmp.File("VextorialRoriravidev"));
    struct stat st {};
    ASSERT_EQ(stat(dir.c_str(), &st), 0);
    // Access for the owner alone, whatever the process's umask would have left.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    const std::string zsl = GetUniqueTempFileName(".zsl");
    // With no extension asked for, the file keeps .tmp.
    const std::string plain = GetUniqueTempFileName("");
    EXPECT_EQ(fs::path(zsl).parent_path(), dir);
    EXPECT_TRUE(zsl.ends_with(".zsl"));
    EXPECT_EQ(fs::path(zsl).filename().string().front(), '~');
    EXPECT_TRUE(plain.ends_with(".tmp"));
    EXPECT_NE(GetUniqueTempFileName(".zsl"), zsl);
    int tmpFiles = 0;
    for (const auto& entry : fs::directory_iterator(dir))
        tmpFiles += entry.path().extension() == ".tmp" ? 1 : 0;
    // Only the call without an extension may leave a .tmp file. The two .zsl names must not leave
    // one behind as well.
    EXPECT_EQ(tmpFiles, 1);

    // A planted link in place of the folder is not followed.
    VxTempFolder shared;
    VxTempFolder elsewhere;
    fs::create_directory_symlink(elsewhere.Path(), shared.File("VextorialRoriravidev"));
    // Declared after env and so destroyed first: TMPDIR goes back to the first folder, then to its
    // value before the test.
    ScopedEnv env2("TMPDIR", shared.Path());
    EXPECT_EQ(GetProgramTempDir(), shared.File("VextorialRoriravidev-" + std::to_string(getuid())));
}

// In a temporary folder every user shares, another user who takes both
// usual names of the program's folder first stops no run: each run gets a
// private folder made anew, the same one every time.
TEST(VxFileUtil, AnotherUserHoldingBothNamesOfTheTempFolderStopsNoRun)
{
    if (!vxtest::CanActAsOtherUser())
        GTEST_SKIP() << vxtest::kNeedsRoot;
    VxTempFolder tmp;
    const std::string shared = vxtest::MakeSharedFolder(tmp.File("shared"));
    const std::string uid = std::to_string(getuid());
    // Mode 0777 lets this process try to use the folders, so it is their owner, not a lack of
    // access, that has to rule them out.
    for (const std::string& name : {std::string("VextorialRoriravidev"), "VextorialRoriravidev-" + uid})
        ASSERT_EQ(vxtest::AsOtherUser([&] { return ::mkdir((shared + "/" + name).c_str(), 0777); }), 0);
    // Each run a process of its own: what a run finds, none has in memory.
    const auto folderOfARun = [&] {
        // Carries the folder's name from the child back to this process, since the child's memory
        // is lost when it ends.
        int answer[2];
        if (::pipe(answer) != 0) return std::string();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("TMPDIR", shared.c_str(), 1);
            // The child leaves through _exit, which skips the exit handlers and buffered output it
            // inherited from the test program.
            const std::string folder = GetProgramTempDir();
            ::_exit(::write(answer[1], folder.data(), folder.size()) == static_cast<ssize_t>(folder.size()) ? 0 : 1);
        }
        ::close(answer[1]);
        char text[4096] = {};
        // The writing end has been closed here first. A child that dies without writing then gives
        // end of file and an empty name, not an endless wait.
        const ssize_t got = ::read(answer[0], text, sizeof text - 1);
        ::close(answer[0]);
        ::waitpid(pid, nullptr, 0);
        return std::string(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    };
    const std::string first = folderOfARun();
    ASSERT_FALSE(first.empty()) << "no temporary folder";
    EXPECT_EQ(fs::path(first).parent_path(), fs::path(shared));
    // The name starts with the usual second name and a further dash, so it is a third folder and
    // neither of the two already taken.
    EXPECT_EQ(fs::path(first).filename().string().rfind("VextorialRoriravidev-" + uid + "-", 0), 0u) << first;
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder would fail the directory check.
    ASSERT_EQ(::lstat(first.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    // The wider mask also covers the set-id and sticky bits, which must all be clear.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(folderOfARun(), first) << "a later run made another folder";
}
