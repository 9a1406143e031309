// The files a run keeps of its own beside a list or named after one: a
// verb's automation log and its mark of success (".ci-ok"), and the logs
// its windows and tasks append to. They are small text files, appended to,
// written whole or removed, and none of them is ever written onto, or
// removed from under, a list: a name that reaches a Firebird database (by
// its header page, whatever its name and however it is reached: a link,
// another name of the file) or anything but a regular file is refused. The
// check is made on the very file written, through its descriptor, so a list
// put there after the check is not written either.
#pragma once

#include <string>
#include <string_view>

namespace vxos {

// Why `file` can be no side file of a run ("it is a list ...", "it is no
// regular file."); empty when it can, or when there is no such file.
std::string WhyNoSideFile(const std::string& file);

// Appends `text` to `file` (made when missing); a last line without a line
// break gets one first. Raises EVxException ("Unable to write <file>:
// <reason>") when the file is refused or the write fails; a refused file is
// left as it was.
void AppendToSideFile(const std::string& file, std::string_view text);

// Makes `text` the whole of `file` (made when missing) and syncs it. Raises
// as AppendToSideFile does.
void WriteSideFile(const std::string& file, std::string_view text);

// Removes `file` unless it is a list or no regular file (a link goes, not
// what it names). Empty when the file is gone or was not there; else why it
// stays.
std::string RemoveSideFile(const std::string& file);

}  // namespace vxos
