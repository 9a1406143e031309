// VxTempFolder: a fresh folder under the system's temporary folder for one
// test, removed with everything in it when the test is done.
#pragma once

#include <string>

class VxTempFolder {
public:
    VxTempFolder();
    ~VxTempFolder();
    VxTempFolder(const VxTempFolder&) = delete;
    VxTempFolder& operator=(const VxTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The path of `name` below this folder.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Writes a file (and its folders) below this folder; gives its path.
    std::string Write(const std::string& name, const std::string& text = "") const;

private:
    std::string path_;
};

// Points both registry hives into a fresh temporary folder for its lifetime,
// so tests never touch the user's own settings.
class VxTestHives {
public:
    VxTestHives();
    ~VxTestHives();
    const VxTempFolder& Folder() const { return folder_; }

private:
    VxTempFolder folder_;
};
