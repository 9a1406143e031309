/*
 * Drives forms the way a test or script would, finding controls and actions by object name and
 * then triggering, clicking or typing, and also checks the beep counter, tags, the main form and
 * centring. Each test calls EnsureQtApp first, because widgets cannot be made without an
 * application. The form access tests share SmallForm, whose counter shows whether a trigger really
 * arrived.
 */
#include "platform/ui/FormAccess.h"
#include "platform/ui/Beep.h"
#include "platform/ui/Forms.h"

#include "QtTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vxui;

namespace {

// The form is the first member, so it exists before the children that take it as parent, and it
// deletes them when it goes.
struct SmallForm {
    QDialog form;
    QLineEdit* edName = new QLineEdit(&form);
    QCheckBox* cbFlag = new QCheckBox(&form);
    QAction* actOK = new QAction(&form);
    int okCount = 0;

    SmallForm()
    {
        form.setObjectName("PdgSmall");
        edName->setObjectName("edName");
        cbFlag->setObjectName("cbFlag");
        actOK->setObjectName("actOK");
        auto* layout = new QVBoxLayout(&form);
        layout->addWidget(edName);
        layout->addWidget(cbFlag);
        QObject::connect(actOK, &QAction::triggered, [this] { ++okCount; });
    }
};

}  // namespace

TEST(FormAccess, FindsControlsAndTriggersActionsByName)
{
    EnsureQtApp();
    SmallForm f;
    EXPECT_EQ(f.edName, FindControl<QLineEdit>(&f.form, "edName"));
    EXPECT_EQ(nullptr, FindControl<QCheckBox>(&f.form, "edName"));  // wrong type
    EXPECT_EQ(nullptr, FindControl(&f.form, "edMissing"));
    EXPECT_TRUE(ControlNames(&f.form).contains("actOK"));

    EXPECT_TRUE(TriggerAction(&f.form, "actOK"));
    EXPECT_EQ(1, f.okCount);
    f.actOK->setEnabled(false);
    // A disabled action is refused just like a missing one; okCount staying at 1 below shows that
    // neither fired.
    EXPECT_FALSE(TriggerAction(&f.form, "actOK"));
    EXPECT_FALSE(TriggerAction(&f.form, "actMissing"));
    EXPECT_EQ(1, f.okCount);

    EXPECT_TRUE(ClickControl(&f.form, "cbFlag"));
    EXPECT_TRUE(f.cbFlag->isChecked());
}

TEST(FormAccess, TypedKeysReachTheFocusedControl)
{
    EnsureQtApp();
    SmallForm f;
    // The test never sets the focus, so the check below shows that TypeText does.
    TypeText(f.edName, "Ab1 ");
    EXPECT_TRUE(f.edName->hasFocus());
    EXPECT_EQ(QStringLiteral("Ab1 "), f.edName->text());
    PressKey(f.edName, Qt::Key_Backspace);
    EXPECT_EQ(QStringLiteral("Ab1"), f.edName->text());
}

TEST(Beep, EveryBeepIsCounted)
{
    EnsureQtApp();
    // The count runs on through the process, so only the difference is compared.
    const long before = BeepCount();
    Beep();
    Beep();
    EXPECT_EQ(before + 2, BeepCount());
}

TEST(Forms, TagsDefaultToZeroAndTheMainFormIsRemembered)
{
    EnsureQtApp();
    QWidget main;
    QAction item(&main);
    EXPECT_EQ(0, vxui::TagOf(&item));
    vxui::SetTag(&item, 195894762);
    EXPECT_EQ(195894762, vxui::TagOf(&item));
    EXPECT_EQ(0, vxui::TagOf(nullptr));

    vxui::SetMainForm(&main);
    EXPECT_EQ(&main, vxui::MainForm());
    // main is a local, so the remembered main form is cleared before it goes away.
    vxui::SetMainForm(nullptr);
}

TEST(Forms, CenterOnPutsTheWindowOverItsOwner)
{
    EnsureQtApp();
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    QDialog dialog;
    dialog.resize(200, 100);
    vxui::CenterOn(&dialog, &owner);
    // Without a window frame the owner's centre is (399, 299), which puts the 200 by 100 dialog at
    // (300, 250).
    EXPECT_EQ(owner.frameGeometry().center(), dialog.geometry().center());
}
