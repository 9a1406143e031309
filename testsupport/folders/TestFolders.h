// Where a test finds the source tree and the program folder. Test files use
// VX_SOURCE_DIR and VX_PROGRAM_DIR, which call these: the folders are then
// not part of any test file's compile line, so a second clone of the tree
// compiles to the same objects and the compiler cache serves them.
#pragma once

namespace vxtest {
const char* SourceFolder();
const char* ProgramFolder();
} // namespace vxtest
