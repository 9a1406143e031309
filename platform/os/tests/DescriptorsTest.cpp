// What the program holds for itself stays its own: marked close-on-exec
// here, and given up (pointed at /dev/null) by a copy of the program made by
// fork, before the copy runs on. Nothing else changes in the copy: neither a
// descriptor held by no one nor a file that took a held one's number after
// it was closed.
#include "platform/os/Descriptors.h"

#include "testsupport/VxHeldDescriptors.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(Descriptors, AForkedCopyGivesUpWhatTheProgramHoldsAndNothingElse)
{
    VxTempFolder tmp;
    const std::string list = tmp.Write("Weekly.zcl"), note = tmp.Write("Weekly.zcl.hold"),
                      other = tmp.Write("other.txt"), later = tmp.Write("later.txt");
    int opened = -1, closed = -1;
    vxos::HoldWhatItOpens([&] {
        opened = ::open(list.c_str(), O_RDWR);  // unmarked, as the engine opens
        closed = ::open(list.c_str(), O_RDONLY);
    });
    const int noted = ::open(note.c_str(), O_RDWR);
    vxos::HoldForThisProcess(noted);
    const int kept = ::open(other.c_str(), O_RDWR | O_CLOEXEC);
    ::close(closed);
    // Another file under the held number.
    const int reused = ::open(later.c_str(), O_RDONLY | O_CLOEXEC);
    if (reused != closed) {
        ASSERT_EQ(::dup3(reused, closed, O_CLOEXEC), closed);
        ::close(reused);
    }
    for (const int fd : {opened, noted}) EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << fd;

    const vxtest::TForkedCopy copy;
    ASSERT_TRUE(copy.Running());
    const auto copied = [&copy](int fd) {
        std::error_code ec;
        return fs::read_symlink("/proc/" + std::to_string(copy.Pid()) + "/fd/" + std::to_string(fd), ec).string();
    };
    EXPECT_EQ(copied(opened), "/dev/null");
    EXPECT_EQ(copied(noted), "/dev/null");
    EXPECT_EQ(copied(kept), fs::canonical(other).string());
    EXPECT_EQ(copied(closed), fs::canonical(later).string());
    for (const int fd : {opened, noted, kept, closed}) ::close(fd);
}
