// Names made from a file's name: its extension changed or cut, and the
// files made beside an output (its list sections' label files, a print
// run's later jobs, a renewal set's file). The extension is always that of
// the file's own name, its last component, never a dot in a folder's name:
// "v1.2/labels" has none, so a name made from it stays in its own folder.
// A name that begins with its only dot (".labels") has none either.
#pragma once

#include <string>

namespace vxos {

// The extension of the file's own name, with its dot (".csv"); empty when
// it has none.
std::string ExtensionOf(const std::string& path);
// The path without the extension of its own name.
std::string WithoutExtension(const std::string& path);
// The path with the extension of its own name replaced by `extension`
// (".zcb"; added when it has none).
std::string WithExtension(const std::string& path, const std::string& extension);

// The files an output is split into, each named from the output's own name
// in its own folder. Only a file has files beside it: an output that is a
// pipe, a device or a descriptor of this process is refused when this is
// made, before anything is written, so no file is ever made beside a device.
class FilesBeside {
public:
    // Raises EVxException ("Unable to make a file beside <output>: ...")
    // when `output` names no file or leads to no file (see OutputTarget.h).
    // `fallbackExtension` stands in for the extension of a name without one.
    explicit FilesBeside(const std::string& output, const std::string& fallbackExtension = {});

    // The output's own name with `insert` before its extension, in its
    // folder: "v1.2/labels.csv" and "-2" give "v1.2/labels-2.csv". Raises
    // EVxException when `insert` holds a slash: it would name another folder.
    std::string Name(const std::string& insert) const;

private:
    std::string output_, stem_, extension_;
};

}  // namespace vxos
