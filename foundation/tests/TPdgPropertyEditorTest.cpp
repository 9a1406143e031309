// The Properties Editor over the program's schema file and a real
// configuration service (values kept by the test's memory engines): every
// key listed, groups left out, the access levels of user mode, searching,
// the default marker, and editing Boolean, whole-number and text keys.
#include "ConfigTestSupport.h"

#include "foundation/forms/TPdgEditProperty.h"
#include "foundation/forms/TPdgPropertyEditor.h"
#include "foundation/config/TvxConfig.h"
#include "foundation/config/TvxProperty.h"
#include "foundation/config/utConfig.h"
#include "platform/ui/FormAccess.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

using namespace configtest;

namespace {

// The typed keys of a schema file, counted from its text.
int TypedKeysInFile(const std::string& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    // Groups are key elements without a type, so only keys with the attribute count: <key
    // name="User"> is passed over, <key name="Name" type="string"> is counted. The [^>]* also runs
    // across line breaks, so attributes may be spread over several lines, but the match cannot
    // leave the opening tag.
    const std::regex typed(R"(<key\s[^>]*\btype=")");
    return static_cast<int>(std::distance(std::sregex_iterator(content.begin(), content.end(), typed), std::sregex_iterator()));
}

std::string Upper(std::string text)
{
    // std::toupper is undefined for negative arguments, which a plain char beyond ASCII can give,
    // so each character goes through unsigned char first.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Gives each test a service, a configuration tree and an editor of its own. The tree and the
// editor hold plain pointers to the service, and the global ConfigTree points to the fixture's
// tree, so the objects are built in that order and taken down in reverse.
class PropertyEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        // Set before anything else is created, so code that looks up the configuration home
        // through this variable finds the test's empty folder. The last argument replaces a value
        // that is already set.
        setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
        config = std::make_unique<TvxConfig>(Engine(), Exchange());
        config->SetSchema(SchemaFile());
        // Reading a key whose scope has no engine fails, and the editor lists keys of all three
        // scopes, so each one gets an engine before the editor is shown.
        for (const char* scope : {"List", "Machine", "User"}) config->AddEngine("memory", scope, "", "");
        root = std::make_unique<TutConfigRootNode>(config.get());
        // The tests reach single keys through this global. It only borrows the tree; root stays
        // the owner.
        ConfigTree = root.get();
        editor = std::make_unique<TPdgPropertyEditor>();
        editor->Config = config.get();
        editor->SchemaFile = SchemaFile();
    }
    void TearDown() override
    {
        // The editor goes first, while the service and the tree still exist. ConfigTree is cleared
        // here because root itself is destroyed only later, with the fixture's members.
        editor.reset();
        ConfigTree = nullptr;
    }

    // Shows the editor in the given mode and gives the row of a key.
    int ShowAt(const std::string& path)
    {
        // The rows are filled by showing and emptied by hiding, so the lookup has to come after
        // show(). A path that is not listed gives 0.
        editor->show();
        return editor->RowOf(path);
    }

    // Runs the one-key editor from the list on `row`; `act` works the
    // editor while it is shown modally.
    void EditRow(int row, std::function<void(TPdgEditProperty&)> act)
    {
        editor->SelectRow(row);
        // actEditExecute does not return while the dialog is shown modally, so the work is queued
        // before that call. The zero timer fires once the dialog's event loop runs. The lambda
        // holds its own copy of act, and with the editor as context object it is dropped if the
        // editor goes away first.
        QTimer::singleShot(0, editor.get(), [this, act] {
            TPdgEditProperty& dialog = editor->EditDialog();
            act(dialog);
            // A dialog that act leaves open would keep actEditExecute from returning and hang the
            // test. After an accepted OK it is already hidden and needs no cancel.
            if (dialog.isVisible()) dialog.actCancelExecute();
        });
        editor->actEditExecute();
    }

    std::vector<std::string> ListedPaths()
    {
        std::vector<std::string> paths;
        // Key rows run from 1 up to and including KeyRowCount(); 0 is kept for "not found" in
        // RowOf.
        for (int row = 1; row <= editor->KeyRowCount(); ++row) paths.push_back(editor->RowProperty(row)->Path);
        return paths;
    }

    QTemporaryDir home;
    // Declared before root and editor, which hold its address, so that it is destroyed after both.
    std::unique_ptr<TvxConfig> config;
    std::unique_ptr<TutConfigRootNode> root;
    std::unique_ptr<TPdgPropertyEditor> editor;
    std::vector<vxui::MessageBoxRequest> boxes;
    // Answers message boxes while the fixture lives: each request is recorded in boxes and gets
    // its own default result, so no test waits for a click. It stands after boxes because the
    // lambda writes there, and is thus destroyed before it.
    vxui::ScopedMessageBoxAnswer answer{[this](const vxui::MessageBoxRequest& r) {
        boxes.push_back(r);
        return r.defaultResult;
    }};
};

}  // namespace

TEST_F(PropertyEditorTest, FullModeListsEveryKeyOfTheSchema)
{
    editor->show();
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Properties Editor"));
    // The expected count comes from the schema's text, so adding a typed key to the schema needs
    // no change here.
    EXPECT_EQ(editor->KeyRowCount(), TypedKeysInFile(SchemaFile()));
    EXPECT_TRUE(editor->actEdit->isEnabled());
    // The list set-up's own keys are described by the schema too.
    for (const char* key : {"List.PostalSort.Periodical.Bundle.MaxPapersAuto", "List.PostalSort.Periodical.Bundle.MaxPapersManual",
                            "List.PostalSort.Periodical.Tub.MaxPapersAuto", "List.PostalSort.Standard.Pallet.MinWeight",
                            "List.PostalSort.Standard.Sack.MaxPapersManual"})
        EXPECT_GT(editor->RowOf(key), 0) << key;
    const int row = editor->RowOf("User.MRU Size");
    // Without a row the cell checks below would have nothing to look at, so the test stops here.
    ASSERT_GT(row, 0);
    // The columns are name, type, value and marker. The marker starts with + for a calculated key
    // and with a blank for others; a « follows when the value differs from its default.
    EXPECT_EQ(editor->Cell(0, row), "User.MRU Size");
    EXPECT_EQ(editor->Cell(1, row), "int32");
    // Nothing has been stored yet, so this is the schema's default.
    EXPECT_EQ(editor->Cell(2, row), "8");
    EXPECT_EQ(editor->Cell(3, row), " ");
    EXPECT_EQ(editor->Cell(3, editor->RowOf("List.PostalSort.Periodical.Bundle.MaxPapers")), "+");
    // Selecting a row shows its explanation in the pane.
    editor->SelectRow(editor->RowOf("User.AutoSearch"));
    EXPECT_EQ(editor->ExplanationText(), "Search while typing in the finder and the property editor.");
    editor->hide();
    // Hiding empties the list, so a row number found earlier must not be used after it.
    EXPECT_EQ(editor->KeyRowCount(), 0);
}

TEST_F(PropertyEditorTest, ExcludedGroupsAreLeftOutUntilTheNextShowing)
{
    // Group names are matched without regard to case: "list" leaves out the keys under "List".
    editor->ExcludedGroups = {"list"};
    editor->show();
    // Makes sure that the loop below has paths to check and does not pass on an empty list.
    EXPECT_GT(editor->KeyRowCount(), 0);
    // rfind with start position 0 can match only at the very beginning, so a result of 0 means
    // that the path starts with the prefix.
    for (const std::string& path : ListedPaths()) EXPECT_NE(path.rfind("List.", 0), 0u) << path;
    editor->hide();
    // The exclusion holds for one showing only: hiding clears it, and a caller has to set it again
    // before the next one.
    EXPECT_TRUE(editor->ExcludedGroups.empty());
    editor->show();
    EXPECT_GT(editor->RowOf("List.Name"), 0);
}

TEST_F(PropertyEditorTest, UserModeListsKeysByAccessLevel)
{
    editor->UserMode = true;
    editor->show();
    // Titles instead of dotted names; machine keys (access 0) never.
    const int autoSearch = editor->RowOf("User.AutoSearch");
    ASSERT_GT(autoSearch, 0);
    EXPECT_EQ(editor->Cell(0, autoSearch), "Auto Search");
    EXPECT_EQ(editor->RowOf("User.VextorialMode"), 0);
    for (const std::string& path : ListedPaths()) EXPECT_NE(path.rfind("Machine.", 0), 0u) << path;
    // Periodical pallet keys only while periodical pallets are on.
    EXPECT_EQ(editor->RowOf("List.PostalSort.Periodical.Pallet.Entry"), 0);
    // The switch itself stays listed while it is off; otherwise the user could not bring up the
    // keys that depend on it.
    EXPECT_GT(editor->RowOf("List.PostalSort.Periodical.Pallet.Enabled"), 0);
    editor->hide();
    // Changed while the editor is hidden, because the list is built anew at the next showing.
    ConfigTree->List.PostalSort.Periodical.Pallet.Enabled.SetAsBoolean(true);
    editor->show();
    EXPECT_GT(editor->RowOf("List.PostalSort.Periodical.Pallet.Entry"), 0);
    // The periodical switch has no effect on the keys of standard pallets.
    EXPECT_EQ(editor->RowOf("List.PostalSort.Standard.Pallet.Exceptions"), 0);
}

TEST_F(PropertyEditorTest, SearchLooksAtDottedNamesInFullModeAndTitlesInUserMode)
{
    editor->show();
    editor->teQuery->setText("pallet");
    // With automatic search on, setText would only start the pause timer. Calling the action
    // filters at once and keeps the test free of timing.
    editor->actFilterExecute();
    ASSERT_GT(editor->KeyRowCount(), 0);
    EXPECT_GT(editor->RowOf("List.PostalSort.Standard.Pallet.Enabled"), 0);
    // The path is turned to capitals because the search ignores case: "pallet" has to find
    // "Pallet".
    for (const std::string& path : ListedPaths()) EXPECT_NE(Upper(path).find("PALLET"), std::string::npos) << path;
    // Resetting does both: it clears the query text and brings back the full list.
    editor->actResetExecute();
    EXPECT_EQ(editor->teQuery->text(), QString());
    EXPECT_EQ(editor->KeyRowCount(), TypedKeysInFile(SchemaFile()));
    editor->hide();

    editor->UserMode = true;
    editor->show();
    editor->teQuery->setText("PALLET");
    editor->actFilterExecute();
    ASSERT_GT(editor->KeyRowCount(), 0);
    // In user mode the title is what has to contain the text; a dotted name that contains it is
    // not enough for a row to be listed.
    for (int row = 1; row <= editor->KeyRowCount(); ++row)
        EXPECT_NE(Upper(editor->RowProperty(row)->Title).find("PALLET"), std::string::npos) << editor->Cell(0, row);
}

TEST_F(PropertyEditorTest, TypingSearchesAfterAPauseOnlyWithAutoSearch)
{
    ConfigTree->User.AutoSearch.SetAsBoolean(false);
    editor->show();
    const int all = editor->KeyRowCount();
    editor->teQuery->setText("MRU");
    // With automatic search off, typing neither starts the timer nor touches the list; only Return
    // runs the search.
    EXPECT_FALSE(editor->tmrKeyPause->isActive());
    EXPECT_EQ(editor->KeyRowCount(), all);
    vxui::PressKey(editor->teQuery, Qt::Key_Return);
    // Exactly one key matches "MRU", so a count of 1 shows that the filter has run.
    EXPECT_EQ(editor->KeyRowCount(), 1);
    editor->hide();

    ConfigTree->User.AutoSearch.SetAsBoolean(true);
    editor->show();
    editor->teQuery->setText("MRU");
    EXPECT_TRUE(editor->tmrKeyPause->isActive());
    // Calls the timer's handler directly instead of waiting for the pause to pass. The handler
    // also stops the timer, so one pause gives one search.
    editor->tmrKeyPauseTimer();
    EXPECT_FALSE(editor->tmrKeyPause->isActive());
    EXPECT_EQ(editor->KeyRowCount(), 1);
    editor->teQuery->clear();
    // An empty query matches every key, so clearing the field restores the whole list.
    editor->tmrKeyPauseTimer();
    EXPECT_EQ(editor->KeyRowCount(), all);
}

TEST_F(PropertyEditorTest, MovementKeysInTheSearchFieldMoveThroughTheRows)
{
    editor->show();
    const int last = editor->KeyRowCount();
    // The keys go to the search field, yet it is the list's current row that moves. Down on the
    // last row and Up on the first leave it where it is, without wrapping round.
    vxui::PressKey(editor->teQuery, Qt::Key_End);
    EXPECT_EQ(editor->CurrentRow(), last);
    vxui::PressKey(editor->teQuery, Qt::Key_Down);
    EXPECT_EQ(editor->CurrentRow(), last);
    vxui::PressKey(editor->teQuery, Qt::Key_Up);
    EXPECT_EQ(editor->CurrentRow(), last - 1);
    vxui::PressKey(editor->teQuery, Qt::Key_Home);
    EXPECT_EQ(editor->CurrentRow(), 1);
    vxui::PressKey(editor->teQuery, Qt::Key_Up);
    EXPECT_EQ(editor->CurrentRow(), 1);
    vxui::PressKey(editor->teQuery, Qt::Key_PageDown);
    // Only the direction is checked; how many rows make a page is left open.
    EXPECT_GT(editor->CurrentRow(), 1);
}

TEST_F(PropertyEditorTest, EditsABooleanAndMarksItChangedFromTheDefault)
{
    // Not const, because the row is looked up again after the edit instead of relying on the old
    // number.
    int row = ShowAt("User.AutoSearch");
    ASSERT_GT(row, 0);
    EXPECT_EQ(editor->Cell(3, row), " ");
    EditRow(row, [](TPdgEditProperty& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Edit Property"));
        EXPECT_EQ(dialog.gbProperty->title(), QStringLiteral("Boolean property"));
        // A Boolean key is edited with the check box alone; the text field is for the other types.
        EXPECT_TRUE(dialog.cbBooleanProperty->isVisible());
        EXPECT_FALSE(dialog.Edit1->isVisible());
        EXPECT_TRUE(dialog.cbBooleanProperty->isChecked());
        dialog.cbBooleanProperty->setChecked(false);
        dialog.actOKExecute();
    });
    EXPECT_FALSE(config->GetConfigValue("User.AutoSearch").AsBoolean());
    row = editor->RowOf("User.AutoSearch");
    // After an edit the edited key is the current row again, so the user does not lose the place
    // in the list.
    EXPECT_EQ(editor->CurrentRow(), row);
    EXPECT_EQ(editor->Cell(2, row), "False");
    EXPECT_EQ(editor->Cell(3, row), " «");

    // Set Default Value ticks the box again; only OK stores it.
    EditRow(row, [this](TPdgEditProperty& dialog) {
        dialog.actSetDefaultExecute();
        EXPECT_TRUE(dialog.cbBooleanProperty->isChecked());
        EXPECT_FALSE(config->GetConfigValue("User.AutoSearch").AsBoolean());
        dialog.actOKExecute();
    });
    EXPECT_EQ(editor->Cell(3, editor->RowOf("User.AutoSearch")), " ");
}

TEST_F(PropertyEditorTest, EditsAWholeNumberAndRefusesOtherText)
{
    const int row = ShowAt("User.MRU Size");
    EditRow(row, [this](TPdgEditProperty& dialog) {
        EXPECT_EQ(dialog.gbProperty->title(), QStringLiteral("MRU Size (int32)"));
        EXPECT_EQ(dialog.Edit1->text(), QStringLiteral("8"));
        // Text that is no whole number brings up a box, leaves the dialog open for a correction
        // and leaves the stored 8 untouched.
        dialog.Edit1->setText("4x2");
        dialog.actOKExecute();
        // A failed ASSERT leaves only this lambda, not the test; EditRow then cancels the dialog,
        // so a failure here does not hang.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, TPdgEditProperty::kInvalidInteger);
        EXPECT_EQ(boxes[0].buttons, vxui::mbCancel);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(config->GetConfigValue("User.MRU Size").AsInt32(), 8);
        // Surrounding blanks are dropped, so this is accepted as 42.
        dialog.Edit1->setText(" 42 ");
        dialog.actOKExecute();
    });
    // The value must be stored as a number and not as the text that was typed.
    EXPECT_EQ(config->GetConfigValue("User.MRU Size").Type(), TVarType::Integer);
    EXPECT_EQ(config->GetConfigValue("User.MRU Size").AsInt32(), 42);
    EXPECT_EQ(editor->Cell(2, editor->RowOf("User.MRU Size")), "42");
    EXPECT_EQ(editor->Cell(3, editor->RowOf("User.MRU Size")), " «");
}

TEST_F(PropertyEditorTest, EditsTextTrimmedAndChecksMailerIDs)
{
    const int row = ShowAt("User.Initials");
    EditRow(row, [](TPdgEditProperty& dialog) {
        dialog.Edit1->setText("  JQP  ");
        dialog.actOKExecute();
    });
    EXPECT_EQ(config->GetConfigValue("User.Initials").AsString(), "JQP");

    // From here the dialog is used without the list: the property is set by hand and the dialog is
    // shown with show(), which returns at once, so no timer is needed.
    TPdgEditProperty& dialog = editor->EditDialog();
    dialog.Property = editor->RowProperty(editor->RowOf("List.PostalSort.Periodical.IntelligentMail.MailerID"));
    // Nine digits are accepted when they start with 9, six digits when they do not. So 912345678
    // and 123456 pass, 923456 and 812345678 fail on their first digit, and 12345 fails on its
    // length.
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {{"912345678", true}, {"123456", true}, {"923456", false}, {"12345", false}, {"812345678", false}};
    for (const auto& c : cases) {
        // Emptied for each case, so that a refusal from the case before is not counted again.
        boxes.clear();
        dialog.show();
        dialog.Edit1->setText(c.text);
        dialog.actOKExecute();
        EXPECT_EQ(boxes.empty(), c.accepted) << c.text;
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(boxes[0].text, TPdgEditProperty::kInvalidMailerID);
            // A refused value leaves the dialog open, so it is closed by hand before the next case
            // shows it again.
            dialog.actCancelExecute();
        } else {
            EXPECT_EQ(config->GetConfigValue("List.PostalSort.Periodical.IntelligentMail.MailerID").AsString(), c.text);
        }
    }
    // Takes back the property set by hand above, so that the dialog keeps no pointer to it after
    // the test.
    dialog.Property = nullptr;
}

TEST_F(PropertyEditorTest, CalculatedKeysAreNotEdited)
{
    const int row = ShowAt("List.PostalSort.Periodical.Bundle.MaxPapers");
    editor->SelectRow(row);
    // Called directly and not through EditRow: a calculated key gets a notice, which the fixture
    // answers, and no modal dialog opens that would have to be worked.
    editor->actEditExecute();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, TPdgPropertyEditor::kCalculatedNotEditable);
    EXPECT_EQ(boxes[0].type, vxui::MsgDlgType::mtInformation);
    EXPECT_FALSE(editor->EditDialog().isVisible());
}

TEST_F(PropertyEditorTest, AFileThatIsNoConfigurationSchemaIsRefused)
{
    QTemporaryDir dir;
    const std::string file = dir.filePath("other.xml").toStdString();
    // Well-formed XML with a different root element, so the refusal is about the kind of file and
    // not its syntax. The temporary stream closes at the end of the statement, so the text is
    // complete before the editor reads it.
    std::ofstream(file) << "<?xml version=\"1.0\"?><settings><key name=\"User\"/></settings>";
    editor->SchemaFile = file;
    try {
        // The exception comes before the window is shown, so this modal call does not block.
        editor->ShowModal();
        FAIL();
    } catch (const EVxException& e) {
        EXPECT_EQ(std::string(e.what()), "File " + file + " is not an vxConfig XML file.");
    }
    EXPECT_FALSE(editor->isVisible());
}

TEST_F(PropertyEditorTest, SecretValuesShowAsAsterisksOfTheirLength)
{
    config->SetConfigValue("User.Multiuser.Password", TVxVariant("masterkey"));
    config->SetConfigValue("List.PCI.Password", TVxVariant("s3cret"));
    editor->show();
    // One asterisk for each character: "masterkey" has nine, "s3cret" has six. An empty ordinary
    // value stays an empty cell.
    EXPECT_EQ(editor->Cell(2, editor->RowOf("User.Multiuser.Password")), "*********");
    EXPECT_EQ(editor->Cell(2, editor->RowOf("List.PCI.Password")), "******");
    EXPECT_EQ(editor->Cell(2, editor->RowOf("User.Initials")), "");

    EditRow(editor->RowOf("List.PCI.Password"), [](TPdgEditProperty& dialog) {
        EXPECT_EQ(dialog.Edit1->echoMode(), QLineEdit::Password);
        // The blank counts as a character too, so the cell shows seven asterisks afterwards.
        dialog.Edit1->setText("n3w one");
        dialog.actOKExecute();
    });
    EXPECT_EQ(config->GetConfigValue("List.PCI.Password").AsString(), "n3w one");
    EXPECT_EQ(editor->Cell(2, editor->RowOf("List.PCI.Password")), "*******");
    // An ordinary key edited after a secret one must show its text again, so the echo mode has to
    // be set for each key. The lambda presses no button; EditRow cancels the dialog.
    EditRow(editor->RowOf("User.Initials"), [](TPdgEditProperty& dialog) {
        EXPECT_EQ(dialog.Edit1->echoMode(), QLineEdit::Normal);
    });
}
