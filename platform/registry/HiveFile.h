// Reading and writing one hive file: text form, locking and atomic replace.
// Used by Registry; other code goes through Registry.
#pragma once

#include "platform/registry/Registry.h"

namespace vxreg {

// Normalises a key path: '\'-separated, no empty parts, no leading or
// trailing '\'.
std::string NormalizeKeyPath(const std::string& path);

// The hive as the file holds it now: empty when missing, empty plus a
// warning when damaged.
HiveData LoadHive(RootKey root);

// Applies `change` to the current content of the hive under the file lock
// and writes the result back. `change` answers false to write nothing.
// Throws ERegistryException when the hive cannot be locked or written.
// Returns the hive as written (or as read when nothing was written).
HiveData ModifyHive(RootKey root, const std::function<bool(HiveData&)>& change);

void Warn(const std::string& message);

}  // namespace vxreg
