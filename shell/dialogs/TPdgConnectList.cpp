// The multi-user connection dialog.
#include "shell/dialogs/TPdgConnectList.h"

#include "foundation/config/utConfig.h"
#include "foundation/text/VxStrUtil.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"
#include "session/list/VxMainConfig.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>

#include <algorithm>

// Lets the user edit the stored connection text as three fields. Execute calls FormShow, which
// splits the stored text into the fields, and then runs the dialog. OK passes the fields through
// CheckEntries, which checks them and joins them again; only a result without messages is stored
// and closes the dialog as accepted. Cancel and the items of a menu given to SetHistoryMenu close
// it as rejected and store nothing here.
TPdgConnectList* dgConnectList = nullptr;

namespace {

// Brings both slash styles to one, so that later code has a single separator to look for.
std::string Slashes(std::string text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}

// These two characters separate the parts of the stored text, so inside a part they would make
// SplitConnection cut in the wrong place. Each one found adds its own message.
void CheckPart(const std::string& value, const char* what, std::vector<std::string>& messages)
{
    for (const char* bad : {":", "/"})
        if (value.find(bad) != std::string::npos)
            messages.push_back(std::string("You must not use a ") + bad + " in the " + what);
}

}  // namespace

TPdgConnectList::TPdgConnectList(QWidget* parent) : TPVxDialog(parent)
{
    setObjectName("PdgConnectList");
    setWindowTitle(QStringLiteral("Connect to a List in Multi-User Mode"));
    SetDesignSize(560, 230);
    menuConnect_ = new QMenuBar(this);
    menuConnect_->setObjectName("menuConnect");
    menuConnect_->setGeometry(0, 0, 400, 22);
    Connect1 = menuConnect_->addMenu(QStringLiteral("Connection &History"));
    Connect1->setObjectName("Connect1");
    // Stands above Cancel and marks where recent connections can be inserted.
    HistorySeparator = Connect1->addSeparator();
    Connect1->addAction(QStringLiteral("Cancel"), this, [this] { actCancelExecute(); });
    auto edit = [this](const char* caption, const char* name, int top) {
        auto* group = new QGroupBox(QString::fromLatin1(caption), this);
        group->setGeometry(8, top, 384, 48);
        auto* e = new QLineEdit(group);
        e->setObjectName(name);
        e->setGeometry(8, 18, 368, 22);
        return e;
    };
    Edit1 = edit("Server Name", "Edit1", 28);
    Edit2 = edit("Server Path", "Edit2", 80);
    Edit3 = edit("List Name or Alias", "Edit3", 132);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName("btnOK");
    ok->setGeometry(233, 194, 75, 25);
    // Makes Enter run the same check as a click on OK.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName("btnCancel");
    cancel->setGeometry(316, 194, 75, 25);
    connect(ok, &QPushButton::clicked, this, [this] { actOKExecute(); });
    connect(cancel, &QPushButton::clicked, this, [this] { actCancelExecute(); });
}

// The bar is emptied first, so the dialog's own menu no longer shows, and Connect1 then refers to
// the given menu.
void TPdgConnectList::SetHistoryMenu(QMenu* menu)
{
    menuConnect_->clear();
    menuConnect_->addMenu(menu);
    Connect1 = menu;
    // Closing as rejected makes Execute return as it does for Cancel, and the three fields are not
    // stored.
    connect(menu, &QMenu::triggered, this, [this] { done(QDialog::Rejected); });
}

// Cuts at the first colon and then at the last slash. "srv:C:\lists\main" gives server "srv", path
// "C:/lists" and name "main". Without a colon the server is empty, and without a slash the path
// is.
TPdgConnectList::TConnectParts TPdgConnectList::SplitConnection(std::string text)
{
    TConnectParts parts;
    text = Slashes(text);
    if (const std::size_t colon = text.find(':'); colon != std::string::npos) {
        parts.server = text.substr(0, colon);
        text = text.substr(colon + 1);
    }
    if (const std::size_t slash = text.rfind('/'); slash != std::string::npos) {
        parts.path = text.substr(0, slash);
        parts.name = text.substr(slash + 1);
    } else {
        parts.name = text;
    }
    return parts;
}

// Gathers all faults, not just the first, so the user sees them together. `connection` is filled
// even when there are messages, so callers may use it only when the result is empty.
std::vector<std::string> TPdgConnectList::CheckEntries(const std::string& serverEntry, const std::string& pathEntry,
                                                       const std::string& nameEntry, std::string& connection)
{
    std::vector<std::string> messages;
    const std::string server = Trim(serverEntry);
    if (server.empty())
        messages.push_back("You must provide a Server Name");
    else
        CheckPart(server, "Server Name", messages);
    // Slashes at the end of the path are dropped because the join below adds one: "data\" and
    // "data" give the same result.
    std::string path = Slashes(Trim(pathEntry));
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Backslashes are converted before the check, so a name such as "a\b" is refused for its "/".
    const std::string name = Slashes(Trim(nameEntry));
    if (name.empty())
        messages.push_back("You must provide a List Name or Alias");
    else
        CheckPart(name, "List Name or Alias", messages);
    // "srv", "data/lists/" and "main" give "srv:data/lists/main"; with an empty path the result is
    // "srv:main".
    connection = server + ":" + (path.empty() ? "" : path + "/") + name;
    return messages;
}

// Without a loaded configuration the fields start empty. The focus goes to the server field when
// no server is stored, otherwise to the name.
void TPdgConnectList::FormShow()
{
    const TConnectParts parts = SplitConnection(ConfigTree ? GetConfigString("User.ConnectToList") : "");
    Edit1->setText(vxui::ToQt(parts.server));
    Edit2->setText(vxui::ToQt(parts.path));
    Edit3->setText(vxui::ToQt(parts.name));
    (parts.server.empty() ? Edit1 : Edit3)->setFocus();
}

int TPdgConnectList::Execute()
{
    FormShow();
    return exec();
}

void TPdgConnectList::actOKExecute()
{
    std::string connection;
    const std::vector<std::string> messages = CheckEntries(vxui::FromQt(Edit1->text()), vxui::FromQt(Edit2->text()),
                                                           vxui::FromQt(Edit3->text()), connection);
    // The messages appear in one box, one to a line, and the dialog stays open with the entries as
    // typed.
    if (!messages.empty()) {
        std::string text;
        for (const std::string& m : messages) text += (text.empty() ? "" : "\r\n") + m;
        vxui::MessageDlg(text, vxui::MsgDlgType::mtError, vxui::mbOK, this);
        return;
    }
    // Stored before the dialog closes, so the setting is in place when Execute returns to its
    // caller.
    SetConfigString("User.ConnectToList", connection);
    done(QDialog::Accepted);
}

void TPdgConnectList::actCancelExecute()
{
    done(QDialog::Rejected);
}
