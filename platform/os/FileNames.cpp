// Names made from a file's own name (see FileNames.h).
#include "platform/os/FileNames.h"

#include "base/VxException.h"
#include "platform/os/OutputTarget.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace vxos {

std::string ExtensionOf(const std::string& path) { return fs::path(path).extension().string(); }

std::string WithoutExtension(const std::string& path) { return path.substr(0, path.size() - ExtensionOf(path).size()); }

std::string WithExtension(const std::string& path, const std::string& extension)
{
    return WithoutExtension(path) + extension;
}

FilesBeside::FilesBeside(const std::string& output, const std::string& fallbackExtension) : output_(output)
{
    const std::string name = fs::path(output).filename().string();
    if (name.empty() || name == "." || name == "..")
        throw EVxException("Unable to make a file beside " + output + ": it names no file.");
    // A pipe's reader or a device takes one stream: files beside it would
    // be made in /dev or in a descriptor folder, and reach no reader.
    if (FindOutputTarget(output).Kind != TOutputTarget::File)
        throw EVxException("Unable to make a file beside " + output +
                           ": it is a pipe, a device or an open descriptor, not a file in a folder.");
    extension_ = ExtensionOf(output);
    stem_ = output.substr(0, output.size() - extension_.size());
    if (extension_.empty())
        extension_ = fallbackExtension;
}

std::string FilesBeside::Name(const std::string& insert) const
{
    if (insert.find('/') != std::string::npos)
        throw EVxException("Unable to make a file beside " + output_ + ": \"" + insert +
                           "\" would name a file in another folder.");
    return stem_ + insert + extension_;
}

}  // namespace vxos
