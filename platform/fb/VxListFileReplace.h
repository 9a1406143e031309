// The one road by which a local list's file is replaced: a restored,
// compacted, fetched or imported list takes the list's place while the
// engine's lock on the list's own file (TVxFBFileLock) is held, so no
// program can have the list open across the replacement. A program that
// had it open would go on writing into the file taken away and lose it all.
#pragma once

#include <string>

// Renames `replacement` (a whole list made beside `listFile`, on its file
// system) over the local list `listFile`, or into its place when there is no
// list there yet. Raises EVxException, leaving both files as they were,
// while a program (this one or another) has the list open, when `listFile`
// names a list on a server, or when the rename fails.
void ReplaceListFile(const std::string& replacement, const std::string& listFile);
