/*
 * Drives a small dialog derived from TPVxDialog through its explanation pane. A help file of
 * control names and texts is written to a temporary folder, controls are hovered, looked up or
 * sent keys, and the pane's text and CurrentHelpKey are compared with what the file says. The help
 * path, run mode and user settings live outside the dialog objects, so the fixture sets them up
 * again before each test builds a dialog. Message boxes go to a recorder, which lets a test check
 * their text or their absence.
 */
#include "foundation/forms/VxDialog.h"

#include "foundation/forms/TPVxDBTextEdit.h"
#include "foundation/text/VxStrUtil.h"
#include "foundation/system/VxUserData.h"
#include "platform/ui/FormAccess.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The parents chosen here decide the help keys: edName and edCity sit on pnlMain, so theirs run
// through the panel, while edTwice and btnOK hang directly on the dialog. edCity and btnOK have no
// entry in kHelp, which makes them the fallback cases.
class PdgTest : public TPVxDialog {
public:
    // The name becomes the first part of every control's key. A dialog built as "PdgPaged"
    // therefore matches none of the "PdgTest" entries.
    explicit PdgTest(const char* name = "PdgTest")
    {
        setObjectName(name);
        pnlMain = new QFrame(this);
        pnlMain->setObjectName("pnlMain");
        pnlMain->setGeometry(8, 8, 380, 200);
        edName = new TPVxDBTextEdit(pnlMain);
        edName->setObjectName("edName");
        edName->setGeometry(8, 8, 200, 22);
        lblName = new QLabel(QStringLiteral("Name:"), pnlMain);
        lblName->setObjectName("lblName");
        edCity = new TPVxDBTextEdit(pnlMain);
        edCity->setObjectName("edCity");
        edCity->setGeometry(8, 40, 200, 22);
        edTwice = new QLineEdit(this);
        edTwice->setObjectName("edTwice");
        edTwice->setGeometry(8, 220, 200, 22);
        btnOK = new QPushButton(QStringLiteral("&OK"), this);
        btnOK->setObjectName("btnOK");
        btnOK->setGeometry(300, 300, 80, 25);
    }
    QFrame* pnlMain;
    TPVxDBTextEdit* edName;
    TPVxDBTextEdit* edCity;
    QLabel* lblName;
    QLineEdit* edTwice;
    QPushButton* btnOK;
};

// Each entry serves a case: edTwice appears twice, its second text also carries a comment and a
// CDATA section, and PdgPaged has numbered pages but no plain "PdgPaged" entry for a lookup to
// fall back to.
const char* const kHelp = R"(<?xml version="1.0"?>
<help>
  <control name="PdgTest"><explanation>The test dialog.</explanation></control>
  <control name="PdgTest.pnlMain"><explanation>Main panel.</explanation></control>
  <control name="PdgTest.pnlMain.edName"><explanation>Type the name.</explanation></control>
  <control name="PdgTest.edTwice"><explanation>First.</explanation></control>
  <control name="PdgTest.edTwice"><explanation>Second.<!-- not this --><![CDATA[nor this]]></explanation></control>
  <control name="PdgPaged.0"><explanation>Page zero.</explanation></control>
  <control name="PdgPaged.1"><explanation>Page one.</explanation></control>
</help>
)";

// The pane's text without the blanks that follow an explanation in the file.
std::string Pane(const TPVxDialog& dialog)
{
    return Trim(dialog.ExplanationText());
}

// Delivers a move with no button pressed straight to the widget. sendEvent returns only after the
// event is handled, so the pane can be checked on the next line without running an event loop.
void MoveMouseOver(QWidget* widget)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

// The key goes to the focused control when there is one, as a real key press would, and to the
// dialog itself otherwise.
void PressOnDialog(TPVxDialog& dialog, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* target = dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog;
    vxui::PressKey(target, key, mods);
}

class VxDialogTest : public ::testing::Test {
protected:
    // Runs before the test body builds any dialog. The configuration folder is redirected first,
    // ahead of the first use of TPVxUserData, and the help file is on disk before its path is
    // handed over.
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
        helpPath = home.filePath("RoriravidevHelp.xml").toStdString();
        WriteHelp(kHelp);
        TPVxDialog::SetHelpFilePath(helpPath);
        TPVxUserData().SetRunMode(TPVxUserData::rmOff);
    }
    // The path is static and the temporary folder is deleted after TearDown, so clearing it keeps
    // the next test from inheriting a path that no longer exists.
    void TearDown() override { TPVxDialog::SetHelpFilePath({}); }

    void WriteHelp(const char* text)
    {
        // Static, so it keeps counting across tests: the first write is stamped one second ahead
        // of the clock, the second two seconds ahead. Two writes within the same second still
        // differ.
        static int generation = 0;
        QFile file(QString::fromStdString(helpPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        // A new time stamp for every version, however fast the test runs.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Set after the text has been written and closed, since a later write would replace the
        // stamp. The file is open again because setFileTime needs an open file.
        file.setFileTime(QDateTime::currentDateTime().addSecs(++generation), QFileDevice::FileModificationTime);
    }

    QTemporaryDir home;
    std::string helpPath;
    std::vector<vxui::MessageBoxRequest> boxes;
    // Records each request and answers with its default result, so the code under test carries on
    // without a user. It is declared after boxes and is therefore destroyed before the vector it
    // writes to.
    vxui::ScopedMessageBoxAnswer answer{[this](const vxui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return r.defaultResult;
    }};
};

}  // namespace

// The pane accounts for 161 of the dialog's 560 pixels, so a closed pane leaves 399. F1 changes
// both the first dialog's width and the stored setting, a dialog built later starts from that
// setting, and FormActivate applies it to one that is already open.
TEST_F(VxDialogTest, PaneStateIsOneSettingSharedByAllDialogs)
{
    PdgTest first;
    EXPECT_EQ(560 - 161, first.width());
    EXPECT_FALSE(vxui::FindControl<QCheckBox>(&first, "cbVxShowExplanation")->isChecked());
    vxui::FocusControl(first.edName);
    PressOnDialog(first, Qt::Key_F1);
    EXPECT_EQ(560, first.width());
    EXPECT_TRUE(TPVxUserData().GetShowExplanations());

    PdgTest second;
    EXPECT_EQ(560, second.width());

    // Switched off in another dialog: the first follows at its next activation.
    PressOnDialog(first, Qt::Key_F1);
    EXPECT_FALSE(TPVxUserData().GetShowExplanations());
    second.FormActivate();
    EXPECT_EQ(560 - 161, second.width());
}

// A lookup drops names from the right until an entry matches: PdgTest.pnlMain.edCity has none,
// PdgTest.pnlMain has one. CurrentHelpKey then holds the key that matched, not the path of the
// control under the mouse.
TEST_F(VxDialogTest, HoverShowsTheControlsHelpFallingBackToItsContainers)
{
    PdgTest dialog;
    dialog.show();
    dialog.FormActivate();
    EXPECT_EQ("The test dialog.", Pane(dialog));

    MoveMouseOver(dialog.edName);
    EXPECT_EQ("Type the name.", Pane(dialog));
    EXPECT_EQ("PdgTest.pnlMain.edName", dialog.CurrentHelpKey);

    MoveMouseOver(dialog.edCity);  // no entry: its panel's
    EXPECT_EQ("Main panel.", Pane(dialog));
    EXPECT_EQ("PdgTest.pnlMain", dialog.CurrentHelpKey);

    MoveMouseOver(dialog.btnOK);  // no entry, no container: the dialog's
    EXPECT_EQ("The test dialog.", Pane(dialog));

    // The label sits on pnlMain, so a lookup would have fallen back to "Main panel." The text left
    // from btnOK shows that none took place.
    MoveMouseOver(dialog.lblName);  // labels never show help
    EXPECT_EQ("The test dialog.", Pane(dialog));
}

TEST_F(VxDialogTest, RepeatedEntriesJoinAndCommentsAndCdataDoNot)
{
    PdgTest dialog;
    dialog.ShowComponentHelp(dialog.edTwice);
    const std::string text = Pane(dialog);
    // The text has to start with the first entry. The blanks between the joined entries are not
    // fixed, hence searches instead of one comparison.
    EXPECT_EQ(0u, text.find("First."));  // and the blanks after it up to the next entry
    EXPECT_NE(std::string::npos, text.find("Second."));
    EXPECT_EQ(std::string::npos, text.find("not this"));
    EXPECT_EQ(std::string::npos, text.find("nor this"));
}

// ShowComponentHelp answers -1 when asked for the control it handled last. Only that one is
// remembered: after edCity, edName is looked up again. edCity counts as a lookup although only its
// panel has an entry.
TEST_F(VxDialogTest, TheSameControlIsLookedUpOnce)
{
    PdgTest dialog;
    EXPECT_GE(dialog.ShowComponentHelp(dialog.edName), 0);
    EXPECT_EQ(-1, dialog.ShowComponentHelp(dialog.edName));
    EXPECT_GE(dialog.ShowComponentHelp(dialog.edCity), 0);
    EXPECT_GE(dialog.ShowComponentHelp(dialog.edName), 0);
}

TEST_F(VxDialogTest, PageHelpStaysUntilAnotherExplanationIsFound)
{
    PdgTest paged("PdgPaged");
    paged.ShowHelp("PdgPaged.1");
    EXPECT_EQ("Page one.", Pane(paged));
    // Neither the control, its panel nor the dialog has an entry under PdgPaged, and with page key
    // "PdgPaged.1" current the pane and key are left alone.
    paged.ShowComponentHelp(paged.edCity);  // nothing anywhere for it
    EXPECT_EQ("Page one.", Pane(paged));
    EXPECT_EQ("PdgPaged.1", paged.CurrentHelpKey);

    PdgTest dialog;
    dialog.ShowHelp("PdgTest.pnlMain.edName");
    PdgTest& other = paged;
    // The same dialog again, now with a current key that is neither a page number nor in the file.
    // Here the failed lookup empties both the pane and the key.
    other.CurrentHelpKey = "PdgPaged.Anything";
    other.ShowComponentHelp(other.edName);
    EXPECT_EQ("", Pane(other));
    EXPECT_EQ("", other.CurrentHelpKey);
}

TEST_F(VxDialogTest, LockedPaneKeepsItsTextButAltF9ShowsTheKey)
{
    TPVxUserData().SetRunMode(TPVxUserData::rmDebug);
    PdgTest dialog;
    dialog.show();
    // The lock holds back the text only. CurrentHelpKey still follows the lookups, which is what
    // lets Alt+F9 show the key of the control asked for last.
    dialog.HelpLocked = true;
    dialog.ShowComponentHelp(dialog.btnOK);
    EXPECT_EQ("", Pane(dialog));
    dialog.ShowComponentHelp(dialog.edName);
    EXPECT_EQ("", Pane(dialog));
    EXPECT_EQ("PdgTest.pnlMain.edName", dialog.CurrentHelpKey);
    int key = Qt::Key_F9;
    dialog.FormKeyDown(key, Qt::AltModifier);
    EXPECT_EQ("PdgTest.pnlMain.edName", Pane(dialog));

    vxui::FocusControl(dialog.edCity);
    // Ctrl+F9 shows the bare name of the focused control, without the path that Alt+F9 gives.
    PressOnDialog(dialog, Qt::Key_F9, Qt::ControlModifier);
    EXPECT_EQ("edCity", Pane(dialog));
}

TEST_F(VxDialogTest, ChangedHelpFileIsReadAgainOnF5InSupportModes)
{
    TPVxUserData().SetRunMode(TPVxUserData::rmTest);
    PdgTest dialog;
    dialog.ShowComponentHelp(dialog.edName);
    EXPECT_EQ("Type the name.", Pane(dialog));
    // The new version carries a later time stamp, which F5 notices. The pane then changes from
    // "Type the name." to "Surname." without another lookup by the test.
    WriteHelp(R"(<help><control name="PdgTest.pnlMain.edName"><explanation>Surname.</explanation></control></help>)");
    int key = Qt::Key_F5;
    dialog.FormKeyDown(key, Qt::NoModifier);
    EXPECT_EQ("Surname.", Pane(dialog));
    EXPECT_FALSE(TPVxDialog::ParseHelpFile());  // unchanged since
}

// The file is changed before the keys are pressed, so a reread on F5 would show as "New." and F9
// or Alt+F9 would show as a box or a changed pane.
TEST_F(VxDialogTest, SupportKeysDoNothingOffOrUnattended)
{
    for (int mode : {TPVxUserData::rmOff, TPVxUserData::rmUnattended}) {
        TPVxUserData().SetRunMode(mode);
        PdgTest dialog;
        dialog.ShowComponentHelp(dialog.edName);
        WriteHelp(R"(<help><control name="PdgTest.pnlMain.edName"><explanation>New.</explanation></control></help>)");
        for (Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::AltModifier)}) {
            int key = Qt::Key_F9;
            dialog.FormKeyDown(key, mods);
        }
        int key = Qt::Key_F5;
        dialog.FormKeyDown(key, Qt::NoModifier);
        EXPECT_EQ("Type the name.", Pane(dialog));
        EXPECT_TRUE(boxes.empty());
        // Puts the original texts back and loads them, so that the second mode starts from the
        // same table as the first.
        WriteHelp(kHelp);
        TPVxDialog::ParseHelpFile();
    }
}

TEST_F(VxDialogTest, BrokenHelpFileWarnsOnceAndKeepsTheTable)
{
    // Loads the good file first, so there is a table to keep when the next version fails.
    TPVxDialog::ParseHelpFile();
    WriteHelp("<help><control name=\"PdgTest\"><explanation>x</help>");
    // True means a changed file was read, even though it could not be parsed. The second call
    // returns false because that version has already been tried, which is why one box appears and
    // not two.
    EXPECT_TRUE(TPVxDialog::ParseHelpFile());
    EXPECT_FALSE(TPVxDialog::ParseHelpFile());
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("RoriravidevHelp.xml is not well formed", boxes[0].text);
    EXPECT_EQ(vxui::MsgDlgType::mtWarning, boxes[0].type);
    EXPECT_EQ(vxui::mbCancel, boxes[0].buttons);
    PdgTest dialog;
    dialog.ShowComponentHelp(dialog.edName);
    EXPECT_EQ("Type the name.", Pane(dialog));
}

// A missing file gives false and no box, unlike a broken one. It is not remembered as read, so the
// file is picked up by the first call after it appears.
TEST_F(VxDialogTest, MissingHelpFileIsQuietAndLookedForAgain)
{
    QFile::remove(QString::fromStdString(helpPath));
    TPVxDialog::SetHelpFilePath(helpPath);
    EXPECT_FALSE(TPVxDialog::ParseHelpFile());
    EXPECT_TRUE(boxes.empty());
    WriteHelp(kHelp);
    EXPECT_TRUE(TPVxDialog::ParseHelpFile());
}

TEST_F(VxDialogTest, AnnotatorMessages)
{
    // The parentheses hold the error's name and stay empty for a number without one, as 4 shows
    // against 2.
    EXPECT_EQ("Error 4 () occurred when launching the Annotator.", TPVxDialog::AnnotatorErrorText(4));
    EXPECT_EQ("Error 2 (ERROR_FILE_NOT_FOUND) occurred when launching the Annotator.",
              TPVxDialog::AnnotatorErrorText(2));

    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    PdgTest dialog;
    int key = Qt::Key_F9;
    dialog.FormKeyDown(key, Qt::NoModifier);
    // The current folder belongs to the whole process. It is restored before the ASSERT, which
    // would leave the function early on failure.
    QDir::setCurrent(before);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("Unable to locate the Vextorial Annotator.", boxes[0].text);
}

TEST_F(VxDialogTest, AnnotatorGetsTheHelpFileAndKeyAsSeparateArguments)
{
    TPVxUserData().SetRunMode(TPVxUserData::rmOn);
    const QString script = home.filePath("Annotator.exe");
    const QString out = home.filePath("args.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script prints each argument on its own line into a .part file and renames it when
        // done, so args.txt never exists half written.
        file.write(("#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out + ".part' && mv '" + out + ".part' '" + out + "'\n")
                       .toLocal8Bit());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(home.path()));
    PdgTest dialog;
    // The blanks and the semicolon would split the key if it passed through a shell. It has to
    // arrive as one argument.
    dialog.CurrentHelpKey = "PdgTest.pnlMain.edName; rm -rf x";
    int key = Qt::Key_F9;
    dialog.FormKeyDown(key, Qt::NoModifier);
    QDir::setCurrent(before);
    EXPECT_TRUE(boxes.empty());
    // The dialog does not wait for the program it starts, so the result is polled for up to 500
    // times 10 ms, five seconds in all.
    for (int i = 0; i < 500 && !QFile::exists(out); ++i)
        QThread::msleep(10);
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromLocal8Bit(args.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(2, lines.size());
    EXPECT_EQ(QString::fromStdString(helpPath), lines[0]);
    EXPECT_EQ(QStringLiteral("+PdgTest.pnlMain.edName; rm -rf x"), lines[1]);
}

TEST_F(VxDialogTest, DottedPathsOfComponents)
{
    PdgTest dialog;
    std::string path;
    TPVxDialog::GetFullNodeName(dialog.edName, path);
    EXPECT_EQ("PdgTest.pnlMain.edName", path);
    // path still holds the previous result, so this also shows that the name is replaced and not
    // appended to.
    TPVxDialog::GetFullNodeName(&dialog, path);
    EXPECT_EQ("PdgTest", path);
    dialog.SubNodeHelp(dialog.pnlMain, "edName");
    EXPECT_EQ("Type the name.", Pane(dialog));
    dialog.ShowAllComponents();
    EXPECT_NE(std::string::npos, Pane(dialog).find("PdgTest.edTwice"));
    // btnOK would normally fall back to the dialog's explanation. After ShowAllComponents the
    // refreshed pane shows the control's own path instead.
    dialog.ShowComponentHelp(dialog.btnOK);
    dialog.RefreshHelp();
    EXPECT_EQ("PdgTest.btnOK", Pane(dialog));
}
