/*
 * Checks the helpers that act on whole forms, namely enabling a tree of controls, widening a
 * dialog for its explanation, closing open forms and matching a combo box's text, and also the
 * switch for system sounds. Each test builds its own widgets and compares their state before and
 * after a call.
 */
#include "foundation/forms/VxFormHelpers.h"
#include "foundation/forms/VxSounds.h"

#include "platform/ui/Beep.h"
#include "platform/ui/Forms.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <gtest/gtest.h>

TEST(VxFormHelpers, EnableControlTreeLeavesATaggedPanelAlone)
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* panel = new QWidget(&form);
    auto* onPanel = new QLineEdit(panel);
    // The tag makes EnableControlTree skip the panel with everything on it. Qt still reports those
    // controls as disabled while the form is, so the checks below read WA_ForceDisabled, which is
    // set only on a widget disabled directly.
    vxui::SetTag(panel, 1);
    auto* nested = new QWidget(&form);
    auto* deep = new QLineEdit(nested);
    onPanel->setEnabled(true);

    EnableControlTree(&form, false);
    EXPECT_FALSE(form.isEnabled());
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(deep->isEnabled());
    EXPECT_TRUE(deep->testAttribute(Qt::WA_ForceDisabled));  // disabled itself, not only by its parent
    EXPECT_FALSE(panel->testAttribute(Qt::WA_ForceDisabled));
    EXPECT_FALSE(onPanel->testAttribute(Qt::WA_ForceDisabled));

    EnableControlTree(&form, true);
    EXPECT_TRUE(deep->isEnabled());
    EXPECT_TRUE(onPanel->isEnabled());
}

TEST(VxFormHelpers, ToggleDialogExplanationWidensAndNarrows)
{
    QDialog dialog;
    dialog.setFixedSize(560, 371);
    ToggleDialogExplanation(&dialog, false);
    // The explanation takes 161 pixels: 560 less 161 is 399. The dialog has a fixed size, so the
    // helper has to change that and not just resize.
    EXPECT_EQ(399, dialog.width());
    ToggleDialogExplanation(&dialog, true);
    EXPECT_EQ(560, dialog.width());
    EXPECT_EQ(371, dialog.height());
}

TEST(VxFormHelpers, CloseOpenFormsKeepsListedAndInvisibleForms)
{
    QWidget main;
    main.setObjectName("PfmMain");
    QWidget other;
    other.setObjectName("PdgOther");
    QWidget hidden;
    hidden.setObjectName("PdgHidden");
    // A window of its own but a child of other, so it must be reached through its owner.
    auto* owned = new QWidget(&other, Qt::Window);
    owned->setObjectName("PdgOwned");
    main.show();
    other.show();
    owned->show();

    CloseOpenForms(QApplication::instance(), {"PfmMain"});
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(other.isVisible());
    EXPECT_FALSE(owned->isVisible());
    EXPECT_FALSE(hidden.isVisible());
}

TEST(VxFormHelpers, SelectComboItemByTextPicksTheLastEqualItem)
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({"Weekly", "Monthly", "Weekly"});
    box.setCurrentIndex(1);
    // Typing does not move the index, which stays at 1. Items 0 and 2 both match and the later one
    // is chosen; "Daily" matches nothing and leaves it at 2.
    box.setEditText("Weekly");
    SelectComboItemByText(&box);
    EXPECT_EQ(2, box.currentIndex());
    box.setEditText("Daily");
    SelectComboItemByText(&box);
    EXPECT_EQ(2, box.currentIndex());
}

TEST(VxSounds, NothingPlaysWhileSoundsAreOff)
{
    TVxSounds sounds;
    // Only the difference from this count is compared, so sounds counted earlier do not matter.
    const long before = vxui::SystemSoundCount();
    sounds.PlayAsterisk();
    sounds.PlayExit();
    EXPECT_EQ(before, vxui::SystemSoundCount());
    sounds.Enabled = true;
    sounds.PlayAsterisk();
    sounds.PlayExit();
    EXPECT_EQ(before + 2, vxui::SystemSoundCount());
}
