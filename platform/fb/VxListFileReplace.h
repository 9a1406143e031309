// The one road by which a local list's file is replaced: a restored,
// compacted, fetched or imported list takes the list's place while the
// engine's lock on the list's own file (TVxFBFileLock) is held, so no
// program can have the list open across the replacement. A program that
// had it open would go on writing into the file taken away and lose it all.
// A list reached through a symbolic link is the file the link names: that
// file is replaced, and the link stays.
#pragma once

#include <string>

class TVxFBFileLock;

// The file a list's name leads to through its symbolic links (a link left
// dangling names the file to make); the name as given when it is no link.
std::string ListFileNamed(const std::string& listFile);

// Renames `replacement` (a whole list made beside the file `listFile`
// names, on its file system) over that file, or into its place when there
// is no list there yet. Raises EVxException, leaving both files as they
// were, while a program (this one or another) has the list open, when
// `listFile` names a list on a server, or when the rename fails.
void ReplaceListFile(const std::string& replacement, const std::string& listFile);

// The same under the lock its caller holds on the list's file (taken on
// ListFileNamed) for a whole act: a compaction keeps every program off the
// list from its first read to the rename.
void ReplaceListFile(const std::string& replacement, const TVxFBFileLock& held);
