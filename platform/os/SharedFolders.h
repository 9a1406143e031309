// Folders other users write (/tmp, a sticky folder open to everyone): what
// stands there is another user's unless this user made it. The kernel
// follows a link in such a folder only when the follower or the folder's
// owner made it, and a writer that may create a name does not open another
// user's pipe there; the program keeps the same rule where it resolves
// links itself and where it opens a node by name. Its own notes and the
// sweep of leftovers open only regular files, never through a link, a pipe
// or a device. No lock is waited for past an end signal, nor for ever
// where another user can hold it.
#pragma once

#include <chrono>
#include <string>

namespace vxos {

// Why the link `link` is not followed: it stands in a sticky folder every
// user may write, and neither this user nor the folder's owner made it.
// Empty when it may be followed, or when it is no link.
std::string WhyLinkNotFollowed(const std::string& link);

// Why the pipe, device or socket `node` is not opened, by the same rule;
// empty for anything else, or for a node of this user or the folder's owner.
std::string WhyNodeNotOpened(const std::string& node);

// What an open of `name` adds to its flags so the kernel keeps the rule
// however the name changes meanwhile: O_NOFOLLOW in a sticky folder every
// user may write, unless `name` is a link the rule lets this user follow;
// 0 elsewhere.
int NoFollowWhereShared(const std::string& name);

// Why the file `fd`, opened by the name `path` to be written, is not this
// user's to write: the name stands in a sticky folder every user may
// write, and neither this user nor the folder's owner owns the file (one
// another user put there, which would read what is written). Empty
// otherwise.
std::string WhyNotWrittenThere(int fd, const std::string& path);

enum class TFileOwner { Anyone, ThisUser };

// Opens the regular file `path` with `flags` (O_CREAT makes it, mode
// 0600): never through a link, never a pipe or a device, which an open
// could wait on for ever; with ThisUser only a file this user owns.
// -1 with errno otherwise (ELOOP for a link, EPERM for another's file,
// EINVAL for no regular file).
int OpenRegularFile(const std::string& path, int flags, TFileOwner owner);

inline constexpr std::chrono::seconds kNoLimit = std::chrono::seconds::max();

// Takes the exclusive lock (flock) of `fd`, waiting while another process
// holds it. An end signal ends the wait (OutputGate.h), and so does
// `limit`, for a lock other users can take. Empty when the lock is held,
// else why not ("the run was ended by signal 15.").
std::string WaitForLock(int fd, std::chrono::seconds limit = kNoLimit);

}  // namespace vxos
