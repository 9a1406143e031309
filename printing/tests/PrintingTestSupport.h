// What the printing tests share: one QApplication, the built print library,
// a temporary folder standing in for the user's (TMPDIR), a list of the
// temporary print files left in it, and small print jobs.
#pragma once

#include "platform/ui/MessageBox.h"
#include "platform/ui/tests/QtTestApp.h"
#include "printing/library/VxPrintLibrary.h"
#include "testsupport/VxTempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace printingtest {

inline void UseBuiltLibrary()
{
    EnsureQtApp();
    SetPrintLibraryPath(std::string(VX_PROGRAM_DIR) + "/libvxPrintEngine.so");
}

// TMPDIR points into a fresh folder for the object's life.
class TempHome {
public:
    TempHome()
    {
        UseBuiltLibrary();
        const char* old = std::getenv("TMPDIR");
        old_ = old ? old : "";
        setenv("TMPDIR", folder_.Path().c_str(), 1);
    }
    ~TempHome()
    {
        if (old_.empty())
            unsetenv("TMPDIR");
        else
            setenv("TMPDIR", old_.c_str(), 1);
    }
    const VxTempFolder& Folder() const { return folder_; }
    std::string File(const std::string& name) const { return folder_.File(name); }
    std::string Write(const std::string& name, const std::string& text) const { return folder_.Write(name, text); }

    // "TPE*" and "~*.xml" files anywhere below the folder.
    std::vector<std::string> LeftPrintFiles() const
    {
        std::vector<std::string> left;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder_.Path())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("TPE", 0) == 0 || (name.rfind("~", 0) == 0 && entry.path().extension() == ".xml"))
                left.push_back(name);
        }
        return left;
    }

private:
    VxTempFolder folder_;
    std::string old_;
};

inline std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every box answered with its default button, and the boxes kept.
class AnsweredBoxes {
public:
    AnsweredBoxes()
        : scope_([this](const vxui::MessageBoxRequest& r) {
              texts.push_back(r.text);
              return r.defaultResult;
          })
    {
    }
    std::vector<std::string> texts;

private:
    vxui::ScopedMessageBoxAnswer scope_;
};

inline std::string ReportJob(int pages)
{
    std::string body;
    for (int i = 1; i <= pages * 60; ++i)
        body += "<line>Line " + std::to_string(i) + "</line>\n";
    return "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<printjob><report report=\"Test report\" list=\"Demo\">"
           "<settings><pagesize height=\"11\" width=\"8.5\"/>"
           "<pagemargins top=\"0.25\" bottom=\"0.25\" left=\"0.25\" right=\"0.25\"/>"
           "<fixed rows=\"60\" characters=\"96\"/></settings>\n" +
           body + "</report></printjob>\n";
}

}  // namespace printingtest
