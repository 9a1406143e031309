#include "testsupport/folders/TestFolders.h"

const char* vxtest::SourceFolder() { return VX_TEST_SOURCE_FOLDER; }
const char* vxtest::ProgramFolder() { return VX_TEST_PROGRAM_FOLDER; }
