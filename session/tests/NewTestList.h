// A new list from the program folder's template for a test: made the way the
// program makes one (TPdmList::CreateListFromTemplate) once a build, and
// copied from there for each test after that; a restore takes a second of
// the engine's work, and the tests make hundreds of lists.
#pragma once

#include "session/list/TPdmList.h"
#include "testsupport/VxTestDatabase.h"

#include <stdexcept>
#include <string>

namespace sessiontest {

// Makes `target` a new list with `list`'s program folder's template (the
// list must be closed). Gives `target`.
inline std::string NewTestList(TPdmList& list, const std::string& target)
{
    const std::string templ = std::string(VX_PROGRAM_DIR) + "/" + TPdmList::kTemplateFileName;
    const std::string made = BuildCachedFile("new-list-" + FileStamp(templ) + ".zcl", [&](const std::string& path) {
        if (list.CreateListFromTemplate(path, true) != path)
            throw std::runtime_error("The list template could not be made into " + path);
    });
    return CopyTestFile(made, target);
}

}  // namespace sessiontest
