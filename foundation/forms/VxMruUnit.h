// TMostRecentFiles: a short list of recently used files, most recent
// first, shown as numbered items inside an existing menu and stored per
// user as the registry values "MRU1", "MRU2", ... under RegPath, or in an
// INI file (section "MRU List", keys "1", "2", ...) when RegPath is empty.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class QAction;
class QMenu;

class TMostRecentFiles : public QObject {
public:
    // The sender is the clicked menu item.
    using TMRUMenuEvent = std::function<void(QAction* sender, const std::string& fileName)>;
    // Marks the menu items the list made; only those are ever removed.
    static constexpr int kItemTag = 195894762;  // 0BAD1DEA

    explicit TMostRecentFiles(QObject* owner = nullptr);
    // Saves the list.
    ~TMostRecentFiles() override;

    unsigned GetMaxFiles() const { return maxFiles_; }
    void SetMaxFiles(unsigned value);
    bool GetShowFullPath() const { return showFullPath_; }
    void SetShowFullPath(bool value);
    QMenu* GetOwnerMenuItem() const { return ownerMenu_; }
    void SetOwnerMenuItem(QMenu* menu);
    int MenuPosition = 0;
    std::string GetIniFile() const { return iniFile_; }
    void SetIniFile(const std::string& file);
    std::string GetRegPath() const { return regPath_; }
    void SetRegPath(const std::string& path);
    TMRUMenuEvent OnMenuClick;
    TMRUMenuEvent OnFileNotExist;

    const std::vector<std::string>& Files() const { return files_; }

    // Does nothing without an owner menu. Moves a name already listed
    // (whatever its case) to the top; does not store the list.
    void AddFile(const std::string& fileName);
    // Empties the list; the stored list stays until the next Save.
    void Clear();
    // Stores the list; failures are swallowed.
    void Save();
    // After the owner has set the properties: loads the stored list.
    void Loaded();

    // The click of one of the list's menu items.
    void MenuItemClicked(QAction* item);

    // The INI file used when RegPath is empty.
    std::string IniFilePath() const;

private:
    void LoadFromRegistry();
    void LoadFromIniFile();
    void RebuildMenu();
    void TrimToMax();

    std::vector<std::string> files_;
    unsigned maxFiles_ = 4;
    bool showFullPath_ = false;
    QPointer<QMenu> ownerMenu_;
    std::string iniFile_;
    std::string regPath_;
};
