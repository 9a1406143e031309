/*
 * Runs a recent-files list against a real menu, with its storage in the registry or in an ini
 * file. A list needs its menu before AddFile has any effect; after that each added or clicked file
 * moves to the front and the menu entries are rebuilt to match. Storage is written by Save or when
 * the list is destroyed, so the restart tests close a scope or call Save before a second list
 * reads the same place. The fixture keeps storage and files in a temporary folder.
 */
#include "foundation/forms/VxMruUnit.h"

#include "foundation/system/VxIniFile.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr const char* kRegPath = "Software\\Vextorial\\Roriravidev\\";

class VxMruUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before the test body runs, so that configuration looked up through this variable
        // lands in the test's own folder.
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    }

    // Captions of the menu, separators as "-".
    QStringList Captions() const
    {
        QStringList captions;
        for (QAction* item : menu.actions())
            captions.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return captions;
    }

    // The file is created empty and closed on return; the tests only need it to exist.
    std::string MakeFile(const std::string& name)
    {
        const QString path = home.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path.toStdString();
    }

    // A list stored in the temporary folder, so that its saving leaves nothing behind.
    void KeepInTemp(TMostRecentFiles& mru) { mru.SetIniFile(home.filePath("mru-test.ini").toStdString()); }

    // The lists are locals of the test bodies and so are destroyed before these members. The
    // folder and the menu are therefore still there when a list saves itself.
    QTemporaryDir home;
    QMenu menu;
};

}  // namespace

TEST_F(VxMruUnitTest, NewestFirstWithinTheLimitWithoutDuplicates)
{
    TMostRecentFiles mru;
    KeepInTemp(mru);
    mru.AddFile("/lists/ignored.zcl");  // no menu yet: nothing happens
    EXPECT_TRUE(mru.Files().empty());
    mru.SetOwnerMenuItem(&menu);
    for (const char* f : {"/l/a.zcl", "/l/b.zcl", "/l/c.zcl", "/l/d.zcl", "/l/e.zcl"})
        mru.AddFile(f);
    // The limit is four unless changed, so the fifth file pushes out the oldest, a.zcl.
    EXPECT_EQ((std::vector<std::string>{"/l/e.zcl", "/l/d.zcl", "/l/c.zcl", "/l/b.zcl"}), mru.Files());
    // Paths are compared without regard to case. This one matches /l/c.zcl, which moves from third
    // place to the front in its new spelling, and the list stays at four.
    mru.AddFile("/L/C.ZCL");
    EXPECT_EQ((std::vector<std::string>{"/L/C.ZCL", "/l/e.zcl", "/l/d.zcl", "/l/b.zcl"}), mru.Files());
    EXPECT_EQ((QStringList{"&1 C.ZCL", "&2 e.zcl", "&3 d.zcl", "&4 b.zcl"}), Captions());
}

TEST_F(VxMruUnitTest, OrderAndLimitSurviveARestartThroughTheRegistry)
{
    {
        TMostRecentFiles mru;
        mru.SetRegPath(kRegPath);
        mru.SetOwnerMenuItem(&menu);
        mru.AddFile("/l/a.zcl");
        mru.AddFile("/l/b.zcl");
    }  // saved on destruction
    vxreg::Registry registry;
    ASSERT_TRUE(registry.OpenKey(kRegPath, false));
    EXPECT_EQ("/l/b.zcl", registry.ReadString("MRU1"));
    EXPECT_EQ("/l/a.zcl", registry.ReadString("MRU2"));
    // Slots up to the limit are written even when unused: two files under a limit of four leave
    // MRU3 and MRU4 empty, and there is no MRU5. This way a shorter list overwrites what a longer
    // one left.
    EXPECT_TRUE(registry.ValueExists("MRU4"));
    EXPECT_EQ("", registry.ReadString("MRU4"));
    EXPECT_FALSE(registry.ValueExists("MRU5"));

    QMenu again;
    TMostRecentFiles next;
    next.SetOwnerMenuItem(&again);
    // Here the menu is set before the path, the reverse of the first list; the menu gets filled in
    // this order too.
    next.SetRegPath(kRegPath);
    // The registry gives back the empty slots as entries, but the menu shows only the two that
    // have a name.
    EXPECT_EQ((std::vector<std::string>{"/l/b.zcl", "/l/a.zcl", "", ""}), next.Files());
    EXPECT_EQ(2, again.actions().size());

    next.SetMaxFiles(1);
    // Saved by hand, because this list is still alive when the third one reads.
    next.Save();
    TMostRecentFiles third;
    // The limit has to be set before the path, since setting the path reads the entries.
    third.SetMaxFiles(1);
    third.SetRegPath(kRegPath);
    EXPECT_EQ(std::vector<std::string>{"/l/b.zcl"}, third.Files());
}

TEST_F(VxMruUnitTest, TheSameListThroughAnIniFile)
{
    const std::string ini = home.filePath("mru.ini").toStdString();
    {
        TMostRecentFiles mru;
        mru.SetIniFile(ini);
        mru.SetOwnerMenuItem(&menu);
        mru.AddFile("/l/a.zcl");
        mru.AddFile("/l/b.zcl");
    }
    TVxIniFile file(ini);
    EXPECT_EQ("/l/b.zcl", file.ReadString("MRU List", "1", "?"));
    // The default "?" would come back if the key were missing, so the empty text shows that slot 4
    // was written.
    EXPECT_EQ("", file.ReadString("MRU List", "4", "?"));
    TMostRecentFiles next;
    next.SetIniFile(ini);
    // Unlike the registry, reading from the ini file drops the empty slots.
    EXPECT_EQ((std::vector<std::string>{"/l/b.zcl", "/l/a.zcl"}), next.Files());
}

TEST_F(VxMruUnitTest, MaxFilesStaysBetweenOneAndNinetyNine)
{
    TMostRecentFiles mru;
    KeepInTemp(mru);
    mru.SetMaxFiles(0);
    EXPECT_EQ(1u, mru.GetMaxFiles());
    mru.SetMaxFiles(150);
    EXPECT_EQ(99u, mru.GetMaxFiles());
}

TEST_F(VxMruUnitTest, AmpersandInANameShowsAsItself)
{
    TMostRecentFiles mru;
    KeepInTemp(mru);
    mru.SetOwnerMenuItem(&menu);
    mru.AddFile("/l/Smith&Sons.zcl");
    ASSERT_EQ(1, menu.actions().size());
    // A menu takes a single "&" as the mark of a shortcut letter; doubling it shows the character.
    EXPECT_EQ(QStringLiteral("&1 Smith&&Sons.zcl"), menu.actions()[0]->text());
}

TEST_F(VxMruUnitTest, EntriesAreFramedBySeparatorsNotDoubled)
{
    menu.addAction("&Open...");
    menu.addAction("&Close");
    menu.addSeparator();
    menu.addAction("E&xit");
    TMostRecentFiles mru;
    KeepInTemp(mru);
    mru.MenuPosition = 2;  // before the existing separator
    mru.SetShowFullPath(true);
    mru.SetOwnerMenuItem(&menu);
    mru.AddFile("/l/a.zcl");
    // The list adds one separator above its entries, and the existing one closes the frame below
    // them. Clearing removes the entries and the added separator only, which brings the menu back
    // to its four items.
    EXPECT_EQ((QStringList{"&Open...", "&Close", "-", "&1 /l/a.zcl", "-", "E&xit"}), Captions());
    mru.AddFile("/l/b.zcl");
    EXPECT_EQ((QStringList{"&Open...", "&Close", "-", "&1 /l/b.zcl", "&2 /l/a.zcl", "-", "E&xit"}), Captions());
    mru.Clear();
    EXPECT_EQ((QStringList{"&Open...", "&Close", "-", "E&xit"}), Captions());
}

TEST_F(VxMruUnitTest, ClickOpensAnExistingFileAndDropsAVanishedOne)
{
    const std::string kept = MakeFile("kept.zcl");
    const std::string gone = MakeFile("gone.zcl");
    TMostRecentFiles mru;
    mru.SetRegPath(kRegPath);
    mru.SetOwnerMenuItem(&menu);
    mru.AddFile(kept);
    mru.AddFile(gone);
    std::string opened;
    mru.OnMenuClick = [&](QAction*, const std::string& f) { opened = f; };

    // Files are added newest first, so kept.zcl is at index 1. The click moves it to the front,
    // which puts gone.zcl at index 1 for the second click below.
    mru.MenuItemClicked(menu.actions()[1]);  // kept, second
    EXPECT_EQ(kept, opened);
    EXPECT_EQ(kept, mru.Files()[0]);

    QFile::remove(QString::fromStdString(gone));
    std::vector<vxui::MessageBoxRequest> boxes;
    // Answers the message box in code, as nobody is there to press OK, and records each request
    // for the checks.
    vxui::ScopedMessageBoxAnswer answer([&](const vxui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return vxui::mrOk;
    });
    mru.MenuItemClicked(menu.actions()[1]);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("The file ...\n\"" + gone + "\"\nno longer exists.", boxes[0].text);
    EXPECT_EQ(vxui::MsgDlgType::mtInformation, boxes[0].type);
    EXPECT_EQ(std::vector<std::string>{kept}, mru.Files());
    // The dropped entry's slot must be emptied in storage as well, or the file would return at the
    // next start.
    mru.Save();
    vxreg::Registry registry;
    ASSERT_TRUE(registry.OpenKey(kRegPath, false));
    EXPECT_EQ("", registry.ReadString("MRU2"));
}

TEST_F(VxMruUnitTest, VanishedFileGoesToItsHandlerWhenThereIsOne)
{
    TMostRecentFiles mru;
    KeepInTemp(mru);
    mru.SetOwnerMenuItem(&menu);
    // This path is never created, so the click takes the branch for vanished files.
    mru.AddFile(home.filePath("never.zcl").toStdString());
    std::string reported;
    mru.OnMenuClick = [](QAction*, const std::string&) {};
    mru.OnFileNotExist = [&](QAction*, const std::string& f) { reported = f; };
    mru.MenuItemClicked(menu.actions()[0]);
    EXPECT_EQ(home.filePath("never.zcl").toStdString(), reported);
    // With a handler set, the entry stays in the list; removing it is up to the handler.
    EXPECT_EQ(1u, mru.Files().size());
}
