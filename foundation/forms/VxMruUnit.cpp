/*
 * Keeps a list of file names in memory and mirrors it into a menu it does not own. Loading
 * replaces the list from the registry or an INI file, depending on whether regPath_ is empty, and
 * ends in RebuildMenu, which makes the items anew. Each file item carries its index into files_,
 * by which MenuItemClicked finds the entry again. Set the maximum before loading, since no more
 * slots than that are read. Only Save writes to storage.
 */
#include "foundation/forms/VxMruUnit.h"

#include "foundation/system/VxIniFile.h"
#include "foundation/system/VxOsUtil.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Forms.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/QtText.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <strings.h>

namespace {

constexpr const char* kIniSection = "MRU List";
constexpr const char* kEntryProperty = "vxMruEntry";

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string ValueName(unsigned i)
{
    return "MRU" + std::to_string(i);
}

// A "&" inside a name shows as itself; the number's "&" stays the accelerator.
std::string DoubleAmpersands(const std::string& caption)
{
    std::string out;
    for (char c : caption) {
        out += c;
        // The size test spares the leading accelerator: "&1 R&D.txt" becomes "&1 R&&D.txt".
        if (c == '&' && out.size() >= 2 && !out.ends_with("&&"))
            out += '&';
    }
    return out;
}

std::string FileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

TMostRecentFiles::TMostRecentFiles(QObject* owner) : QObject(owner) {}

TMostRecentFiles::~TMostRecentFiles()
{
    // Every slot up to the maximum is overwritten, so a list that was never loaded replaces the
    // stored one.
    Save();
}

void TMostRecentFiles::TrimToMax()
{
    if (files_.size() > maxFiles_)
        files_.resize(maxFiles_);
}

void TMostRecentFiles::SetMaxFiles(unsigned value)
{
    if (value == maxFiles_)
        return;
    // 0 becomes 1 and 250 becomes 99, so there is room for at least one entry.
    maxFiles_ = std::clamp(value, 1u, 99u);
    TrimToMax();
    RebuildMenu();
}

void TMostRecentFiles::SetShowFullPath(bool value)
{
    if (value == showFullPath_)
        return;
    showFullPath_ = value;
    RebuildMenu();
}

void TMostRecentFiles::SetOwnerMenuItem(QMenu* menu)
{
    ownerMenu_ = menu;
    RebuildMenu();
}

void TMostRecentFiles::SetRegPath(const std::string& path)
{
    // Names held in memory are dropped here, since both loaders start by clearing the list; call
    // this before AddFile.
    regPath_ = path;
    if (regPath_.empty())
        LoadFromIniFile();
    else
        LoadFromRegistry();
}

void TMostRecentFiles::SetIniFile(const std::string& file)
{
    iniFile_ = file;
    if (regPath_.empty())
        LoadFromIniFile();
}

void TMostRecentFiles::Loaded()
{
    if (regPath_.empty())
        LoadFromIniFile();
    else
        LoadFromRegistry();
}

std::string TMostRecentFiles::IniFilePath() const
{
    if (iniFile_.empty()) {
        const QFileInfo program(QCoreApplication::applicationFilePath());
        return vxui::FromQt(program.path() + '/' + program.completeBaseName() + ".ini");
    }
    // A name with a separator is used as given, relative ones included; a bare name is joined to
    // GetProgramDir().
    if (iniFile_.find_first_of("/\\") != std::string::npos)
        return iniFile_;
    return GetProgramDir() + "/" + iniFile_;
}

void TMostRecentFiles::AddFile(const std::string& fileName)
{
    if (!ownerMenu_)
        return;
    // This comparison is exact, so a top name that differs only in case goes on and gets the new
    // spelling.
    if (!files_.empty() && files_.front() == fileName)
        return;
    std::erase_if(files_, [&](const std::string& f) { return SameText(f, fileName); });
    files_.insert(files_.begin(), fileName);
    TrimToMax();
    RebuildMenu();
}

void TMostRecentFiles::Clear()
{
    files_.clear();
    RebuildMenu();
}

// --- storage -----------------------------------------------------------------

void TMostRecentFiles::LoadFromRegistry()
{
    files_.clear();
    try {
        vxreg::Registry registry(vxreg::RootKey::CurrentUser);
        if (registry.OpenKey(regPath_, false)) {
            // Reading stops at the first missing value. Empty values that Save wrote for unused
            // slots are kept as empty entries, which RebuildMenu skips.
            for (unsigned i = 1; i <= maxFiles_ && registry.ValueExists(ValueName(i)); ++i)
                files_.push_back(registry.ReadString(ValueName(i)));
        }
    } catch (const std::exception&) {
        files_.clear();  // an unreadable key gives an empty list
    }
    RebuildMenu();
}

void TMostRecentFiles::LoadFromIniFile()
{
    files_.clear();
    const TVxIniFile ini(IniFilePath());
    if (ini.Exists()) {
        for (unsigned i = 1; i <= maxFiles_; ++i) {
            // A missing key and a blanked slot both read as empty and end the list, unlike in the
            // registry.
            const std::string entry = ini.ReadString(kIniSection, std::to_string(i), "");
            if (entry.empty())
                break;
            files_.push_back(entry);
        }
    }
    RebuildMenu();
}

void TMostRecentFiles::Save()
{
    // The destructor calls this, and an exception leaving a destructor would end the program.
    try {
        if (!regPath_.empty()) {
            vxreg::Registry registry(vxreg::RootKey::CurrentUser);
            if (!registry.OpenKey(regPath_, true))
                return;
            // Unused slots are blanked so that removed names do not come back: with a maximum of 4
            // and two files, slots 3 and 4 become empty.
            for (unsigned i = 1; i <= maxFiles_; ++i)
                registry.WriteString(ValueName(i), i <= files_.size() ? files_[i - 1] : std::string());
        } else {
            TVxIniFile ini(IniFilePath());
            for (unsigned i = 1; i <= maxFiles_; ++i)
                ini.WriteString(kIniSection, std::to_string(i), i <= files_.size() ? files_[i - 1] : std::string());
            ini.UpdateFile();
        }
    } catch (const std::exception&) {
        // The list is a convenience: a hive or file that cannot be written loses nothing else.
    }
}

// --- menu --------------------------------------------------------------------

void TMostRecentFiles::RebuildMenu()
{
    if (!ownerMenu_)
        return;
    QMenu* menu = ownerMenu_;
    // Removal works from this copy of the menu's items and comes before the position is worked
    // out, so that MenuPosition counts only the menu's other items.
    const QList<QAction*> existing = menu->actions();
    for (qsizetype i = existing.size(); i-- > 0;) {
        if (vxui::TagOf(existing[i]) == kItemTag) {
            menu->removeAction(existing[i]);
            existing[i]->deleteLater();  // it may be the item being clicked
        }
    }
    if (std::all_of(files_.begin(), files_.end(), [](const std::string& f) { return f.empty(); }))
        return;

    auto insertAt = [menu](int position, QAction* item) {
        const QList<QAction*> items = menu->actions();
        menu->insertAction(position < items.size() ? items[position] : nullptr, item);
    };
    // Items are children of the menu, and MenuItemClicked ignores an item without a parent. Using
    // the list as connection context ends the connection if the list is destroyed first.
    auto makeItem = [this, menu](const QString& caption, bool separator) {
        auto* item = new QAction(caption, menu);
        item->setSeparator(separator);
        vxui::SetTag(item, kItemTag);
        if (!separator)
            connect(item, &QAction::triggered, this, [this, item] { MenuItemClicked(item); });
        return item;
    };

    // With Open and Exit in the menu, MenuPosition 1 and two files, a separator goes to 1, the
    // files to 2 and 3, and a closing separator to 4, before Exit.
    int position = std::min(MenuPosition, static_cast<int>(menu->actions().size()));
    if (position > 0 && !menu->actions()[position - 1]->isSeparator())
        insertAt(position++, makeItem({}, true));
    for (size_t i = 0; i < files_.size(); ++i) {
        if (files_[i].empty())
            continue;  // numbers stay with their entries
        const std::string shown = showFullPath_ ? files_[i] : FileNameOf(files_[i]);
        QAction* item = makeItem(vxui::ToQt(DoubleAmpersands("&" + std::to_string(i + 1) + " " + shown)), false);
        // The index stays right only until files_ changes, so each change must be followed by a
        // rebuild.
        item->setProperty(kEntryProperty, static_cast<int>(i));
        insertAt(position++, item);
    }
    const QList<QAction*> items = menu->actions();
    if (position < items.size() && !items[position]->isSeparator())
        insertAt(position, makeItem({}, true));
}

void TMostRecentFiles::MenuItemClicked(QAction* item)
{
    if (item == nullptr || item->parent() == nullptr || !OnMenuClick)
        return;
    bool known = false;
    const int index = item->property(kEntryProperty).toInt(&known);
    if (!known || index < 0 || static_cast<size_t>(index) >= files_.size())
        return;
    const std::string entry = files_[static_cast<size_t>(index)];
    if (QFileInfo::exists(vxui::ToQt(entry))) {
        if (index != 0) {
            files_.erase(files_.begin() + index);
            files_.insert(files_.begin(), entry);
            // This takes the clicked item out of the menu, but its deferred deletion keeps it
            // usable for OnMenuClick.
            RebuildMenu();
        }
        OnMenuClick(item, entry);
        return;
    }
    // A handler takes over completely: no message is shown, and the entry stays listed unless the
    // handler changes the list.
    if (OnFileNotExist) {
        OnFileNotExist(item, entry);
        return;
    }
    auto* ownerForm = qobject_cast<QWidget*>(parent());
    vxui::MessageDlg("The file ...\n\"" + entry + "\"\nno longer exists.", vxui::MsgDlgType::mtInformation,
                     vxui::mbOK, ownerForm, vxui::FromQt(QCoreApplication::applicationName()));
    files_.erase(files_.begin() + index);
    RebuildMenu();
}
