// Names made from a file's own name: a dot in a folder's name is no
// extension, and no file is named beside a pipe, a device or a descriptor.
#include "platform/os/FileNames.h"

#include "base/VxException.h"
#include "testsupport/VxTempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

// Each row gives a path, its expected extension with the dot, and what stays without it. The two
// results joined give the path again: "labels.tar" and ".gz" make "labels.tar.gz".
TEST(FileNames, TheExtensionIsThatOfTheFilesOwnName)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* without;
    };
    // Only the last dot of the last part counts. A leading dot belongs to the name, so
    // "a.b/.labels" has no extension, while a closing dot is itself the extension ".".
    const Case cases[] = {
        {"out/v1.2/labels", "", "out/v1.2/labels"},
        {"out/v1.2/labels.csv", ".csv", "out/v1.2/labels"},
        {"labels.tar.gz", ".gz", "labels.tar"},
        {"a.b/.labels", "", "a.b/.labels"},
        {"/out.d/renew", "", "/out.d/renew"},
        {"labels.", ".", "labels"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vxos::ExtensionOf(c.path), c.extension) << c.path;
        EXPECT_EQ(vxos::WithoutExtension(c.path), c.without) << c.path;
    }
    // A name without an extension gains the new one and keeps the dot of "v1.2"; ".zcl" gives way
    // to ".zcb".
    EXPECT_EQ(vxos::WithExtension("lists/v1.2/News", ".zcb"), "lists/v1.2/News.zcb");
    EXPECT_EQ(vxos::WithExtension("lists/v1.2/News.zcl", ".zcb"), "lists/v1.2/News.zcb");
}

TEST(FileNames, FilesBesideAnOutputAreInItsOwnFolder)
{
    const VxTempFolder folder;
    const std::string dotted = folder.File("v1.2");
    std::filesystem::create_directories(dotted);
    // Name puts its text before the extension. The ".csv" given here is a default: "labels" takes
    // it, "labels.txt" keeps ".txt".
    EXPECT_EQ(vxos::FilesBeside(dotted + "/labels", ".csv").Name("-1"), dotted + "/labels-1.csv");
    EXPECT_EQ(vxos::FilesBeside(dotted + "/labels.txt", ".csv").Name("-12"), dotted + "/labels-12.txt");
    EXPECT_EQ(vxos::FilesBeside("labels").Name(" 007"), "labels 007");
    // The slash in "-../x" would lead out of the output's folder.
    EXPECT_THROW(vxos::FilesBeside(dotted + "/labels").Name("-../x"), EVxException) << "a name in another folder";
}

// A pipe, a device or a descriptor takes one stream: nothing may be named
// beside it, and the refusal says why.
TEST(FileNames, NoFileIsNamedBesideAPipeADeviceOrADescriptor)
{
    const VxTempFolder folder;
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string refused = ": it is a pipe, a device or an open descriptor, not a file in a folder.";
    // The last two paths name the pipe's write end by number, so both ends stay open until the
    // loop is over.
    for (const std::string& output : {fifo, std::string("/dev/null"), "/proc/self/fd/" + std::to_string(ends[1]),
                                      "/dev/fd/" + std::to_string(ends[1])}) {
        try {
            vxos::FilesBeside beside(output, ".csv");
            ADD_FAILURE() << output << " has files beside it: " << beside.Name("-1");
        } catch (const EVxException& e) {
            // The whole message is compared, with the output's path as it was given.
            EXPECT_EQ(std::string(e.what()), "Unable to make a file beside " + output + refused);
        }
    }
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_THROW(vxos::FilesBeside(folder.Path()), EVxException) << "a folder";
    EXPECT_THROW(vxos::FilesBeside(folder.Path() + "/"), EVxException) << "no file named";
}

}  // namespace
