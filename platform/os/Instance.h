// One running copy of a program per machine: a claim on a name in the
// abstract socket namespace, which every user of the machine shares and
// which the system releases when the process ends, however it ends.
#pragma once

#include <string>

namespace vxos {

// Claims `name` for this process (for its whole life). False when another
// running process holds it.
bool ClaimInstance(const std::string& name);

}  // namespace vxos
