// Where an output's name leads, decided by what stands there, not by the
// name: a file to write beside and replace (its links followed), a node
// written in place (a pipe, a terminal, a device), or a descriptor of this
// process (/dev/stdout, /dev/fd/N, /proc/self/fd/N). A list is never a
// target: a Firebird database, open or not, by whatever name reaches it (a
// link, a hard link, a bind mount, ".."), is known by its header page. Nor
// is the process's standard error, which carries the run's messages.
#pragma once

#include <cstddef>
#include <string>

namespace vxos {

struct TOutputTarget {
    enum TKind { File, Node, Descriptor };
    TKind Kind = File;
    // File: the file to write, its links followed (it need not exist yet).
    // Node: the name to open for the write.
    std::string Path;
    // Descriptor: the descriptor to write; /dev/stdout leads to the
    // standard output wherever it was set aside (StandardOutputDescriptor).
    int Fd = -1;
};

// Raises EVxException ("Unable to write <name>: <reason>") when `name`
// leads to a list, to the standard error, to a folder, to a descriptor not
// open for writing, or through too many links.
TOutputTarget FindOutputTarget(const std::string& name);

// Why no output may replace or remove the existing file `file` (a list, or
// a file that cannot be read to tell); empty when one may, or when there is
// no such file.
std::string WhyNoOutputReplaces(const std::string& file);

// Whether `header`, the first bytes of a file, is a Firebird database's
// header page.
bool IsFirebirdHeader(const unsigned char* header, std::size_t size);

}  // namespace vxos
