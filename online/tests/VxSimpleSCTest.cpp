// The secure channel against the service stand-in (sshd on 127.0.0.1): the
// shell set-up and its folder, command lines, the checks made before any
// network traffic, the host key check, answers kept in step with their
// prompts, waits ended by a cancel or a closed shell, SFTP round trips with
// progress and cancel, and the answer reader's progress lines.
#include "online/channel/VxSimpleSFTP.h"
#include "online/channel/VxSimpleSSH.h"
#include "online/tasks/utSecureComm.h"

#include "ServiceStandIn.h"
#include "session/tests/SessionConfigSupport.h"
#include "session/tests/SessionTestSupport.h"
#include "testsupport/VxProgressWatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include <csignal>
#include <cstdlib>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sessiontest;
using onlinetest::TServiceStandIn;
namespace fs = std::filesystem;

namespace {

int Count(const std::string& text, const std::string& part)
{
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

void Identify(TVxSimpleSC& component)
{
    component.SetSiteID("5");
    component.SetProductID("roriravidev");
    component.SetProgramVersion("2.7.0.12");
    component.SetMachineGUID("machine-1");
    component.SetSecret("s3cret word");
}

// Sends `local` as `remote` into the shell's folder; the transfer's result.
bool SendTo(const TVxSimpleSSH& shell, const std::string& local, const std::string& remote)
{
    TVxSimpleSFTP upload;
    Identify(upload);
    upload.SetHost(shell.GetHostAddress());
    upload.SetRemoteDir(shell.GetRemoteDir());
    upload.SetRemoteFileName(remote);
    upload.SetLocalFileName(local);
    upload.SendFile();
    return upload.GetBooleanResult();
}

std::string Command(TVxSimpleSSH& shell, const std::string& command, const std::string& file = "",
                    const std::vector<std::string>& values = {})
{
    shell.SetCommand(command);
    shell.SetRemoteFileName(file);
    shell.SetArguments(values);
    shell.SendCommand();
    return shell.GetStringResult();
}

class SecureChannelTest : public ::testing::Test {
protected:
    TempHome home;
    TestConfig config;
    TServiceStandIn service {home / "service"};

    void SetUp() override { service.Configure(); }
};

TEST_F(SecureChannelTest, ShellIsSetUpInTheMachinesFolderAndAnswersCommands)
{
    TVxSimpleSSH shell;
    Identify(shell);
    const std::string banner = shell.Connect(false);
    EXPECT_FALSE(banner.empty());
    EXPECT_TRUE(shell.IsConnected());
    EXPECT_EQ(shell.GetRemoteDir(), service.MachineDir("machine-1"));
    EXPECT_NE(Command(shell, "get_messages").find("NO MESSAGES"), std::string::npos);
    // The secret reached the shell as one word, and the set-up's date went
    // to the service's log through tee.
    EXPECT_NE(Command(shell, "echo \"[$SECRET]\"").find("[s3cret word]"), std::string::npos);
    EXPECT_NE(service.File("log/securecomm-vextorial.simple").find("Connection established in"), std::string::npos);
    shell.Disconnect();
    EXPECT_TRUE(shell.GetBooleanResult());
    EXPECT_FALSE(shell.IsConnected());
    EXPECT_THROW(shell.GetStringResult(), EVxThreadException);
}

TEST(SecureChannelLineTest, CommandLinesEndInABlankAndQuoteEveryValueAndFile)
{
    const struct {
        const char* command;
        const char* file;
        std::vector<std::string> values;
        const char* line;
    } cases[] = {
        {"get_messages", "", {}, "get_messages "},
        {" date ", "", {}, "date "},
        {"pre_send_backup", "C:\\Lists\\Weekly.zcb", {}, "pre_send_backup  './Weekly.zcb'"},
        {"process_ptm", "/spool/a/b/report.ptm", {"17"}, "process_ptm '17' './report.ptm'"},
        {"post_send_support", "it's.zcb", {}, "post_send_support  './it'\\''s.zcb'"},
        {"info_log", "", {"a;b", "$(x)", "it's"}, "info_log 'a;b' '$(x)' 'it'\\''s'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVxSimpleSSH::CommandLine(c.command, c.file, c.values), c.line) << c.command;
}

// Every control byte (0x00-0x1F, 0x7F) through every road a name or text
// takes into the service's shell. The shell's line editor acts on them
// (Ctrl-U wipes the line typed so far, Ctrl-C aborts it), so the rest of a
// name would run as a command of its own: names, arguments and the site's
// identity are refused before anything is typed, free text reaches the
// information log with a blank in their place, and the server runs nothing
// but what was asked.
TEST_F(SecureChannelTest, NoControlCharacterReachesTheServersShell)
{
    // A name's rest runs "touch ran" in the shell's folder when typed.
    const std::string marker = service.MachineDir("machine-1") + "/ran";
    std::vector<char> controls;
    for (int byte = 0; byte < 0x20; ++byte)
        controls.push_back(char(byte));
    controls.push_back('\x7F');
    const auto payload = [&](char control) { return "x" + std::string(1, control) + "touch ran #"; };
    // The service's commands that name a file of the machine's folder.
    const char* fileCommands[] = {
        "cancel_support", "pre_fetch_support", "post_fetch_support", "pre_restore_backup", "post_restore_backup",
        "pre_send_ptm", "process_ptm", "pre_send_support", "post_send_support", "pre_send_backup",
        "post_send_backup", "pre_send_service_file", "post_send_service_file", "service_file",
        "post_service_success", "start-module-summary",
    };

    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    const std::string ranBefore = service.File("commands.log");
    const auto refused = [&](const std::string& road, char control, const std::string& command,
                             const std::string& file, const std::vector<std::string>& arguments) {
        shell.SetCommand(command);
        shell.SetRemoteFileName(file);
        shell.SetArguments(arguments);
        try {
            shell.SendCommand();
            ADD_FAILURE() << road << ": the line was sent";
        } catch (const EVxSSCControlCharacterException& e) {
            const std::string said = "holds a control character (" + ControlCharacterName(control) + ")";
            EXPECT_NE(std::string(e.what()).find(said), std::string::npos) << road << ": " << e.what();
        }
        EXPECT_EQ(service.File("commands.log"), ranBefore) << road;
        EXPECT_FALSE(Exists(marker)) << road;
    };
    for (char control : controls) {
        const std::string name = payload(control);
        const std::string byte = " byte " + std::to_string(int(static_cast<unsigned char>(control)));
        for (const char* command : fileCommands)
            refused(command + byte + " in the file", control, command, name, {});
        refused("arguments" + byte, control, "process_ptm", "report.ptm", {"1", name, "2"});
        refused("command" + byte, control, "pre_restore_site_backup '5/a.zcb' '" + name + "'", "", {});
    }
    // The shell still answers: nothing was left half typed.
    shell.SetArguments({});
    EXPECT_NE(Command(shell, "get_messages").find("NO MESSAGES"), std::string::npos);

    // Free text: the information log's line arrives with a blank for each.
    for (char control : controls) {
        Command(shell, "info_log", "", InfoLogWords(payload(control)));
        const std::string log = service.File("info.log");
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        EXPECT_EQ(last, "x touch ran #\n") << int(static_cast<unsigned char>(control));
        EXPECT_FALSE(Exists(marker)) << int(static_cast<unsigned char>(control));
    }
    shell.Disconnect();

    // The site's identity, typed in at every connect: refused before login,
    // the secret never shown.
    const char* values[] = {"SiteID", "ProductID", "ProgramVersion", "MachineGUID", "Secret"};
    for (char control : controls) {
        for (int which = 0; which < 5; ++which) {
            TVxSimpleSSH identified;
            Identify(identified);
            const std::string value = "5" + std::string(1, control) + "touch ran";
            if (which == 0) identified.SetSiteID(value);
            if (which == 1) identified.SetProductID(value);
            if (which == 2) identified.SetProgramVersion(value);
            if (which == 3) identified.SetMachineGUID(value);
            if (which == 4) identified.SetSecret(value);
            try {
                identified.Connect(false);
                ADD_FAILURE() << values[which] << " " << int(control) << ": connected";
            } catch (const EVxSSCControlCharacterException& e) {
                EXPECT_EQ(std::string(e.what()), std::string("The ") + values[which] + " holds a control character (" +
                                                     ControlCharacterName(control) + ") and cannot be sent to Vextorial.");
            }
            EXPECT_FALSE(identified.IsConnected());
        }
    }
    EXPECT_FALSE(Exists(marker));
}

// Every value on a line typed into the service's shell, in every class of
// bytes a shell reads as syntax: the five identity values (typed in at each
// connect, three of them naming the machine's folder under the spool), a
// command's values and its remote file. Each arrives as the one word it
// is, or is refused with its name before any connection; nothing runs and
// nothing is made outside the spool.
TEST_F(SecureChannelTest, EveryValueOnTheServersLineIsQuotedOrRefusedBeforeConnecting)
{
    const std::string outside = home / "outside";
    const struct {
        const char* name;
        std::string value;
        bool slash;    // refused where the value names a folder
        bool control;  // refused everywhere
    } classes[] = {
        {"controls", "0\x15touch ran #", false, true},
        {"spaces", "0 " + outside + "-space", true, false},
        {"quotes", "0' ; touch ran ; '\" ; touch ran ; \"", false, false},
        {"braces", "{0 " + outside + "-brace}", true, false},
        {"dollar", "0$(touch ran)${HOME}`touch ran`", false, false},
        {"semicolon", "0;touch ran;mkdir " + outside + "-semicolon", true, false},
        {"slashes", "../../../outside-slash", true, false},
        {"UTF-8", "Z\xC3\xBCrich-\xE2\x82\xAC", false, false},
    };
    const char* identity[] = {"SiteID", "ProductID", "ProgramVersion", "MachineGUID", "Secret"};
    const char* variable[] = {"SITE_ID", "PRODUCT_ID", "PROGRAM_VERSION", "MACHINE_ID", "SECRET"};
    const auto logins = [&] { return Count(ReadFile(service.dir + "/sshd.log"), "Accepted publickey"); };
    for (const auto& c : classes) {
        for (int which = 0; which < 5; ++which) {
            SCOPED_TRACE(std::string(c.name) + " in " + identity[which]);
            const bool namesFolder = which == 0 || which == 1 || which == 3;
            TVxSimpleSSH shell;
            Identify(shell);
            if (which == 0) shell.SetSiteID(c.value);
            if (which == 1) shell.SetProductID(c.value);
            if (which == 2) shell.SetProgramVersion(c.value);
            if (which == 3) shell.SetMachineGUID(c.value);
            if (which == 4) shell.SetSecret(c.value);
            const int loginsBefore = logins();
            if (c.control || (c.slash && namesFolder)) {
                try {
                    shell.Connect(false);
                    ADD_FAILURE() << "connected";
                } catch (const EVxSimpleSCException& e) {
                    EXPECT_EQ(std::string(e.what()).rfind(std::string("The ") + identity[which] + " ", 0), 0u)
                        << e.what();
                }
                EXPECT_EQ(logins(), loginsBefore) << "a connection was made";
                continue;
            }
            shell.Connect(false);
            ASSERT_TRUE(shell.IsConnected());
            const std::string site = which == 0 ? c.value : "5", product = which == 1 ? c.value : "roriravidev",
                              machine = which == 3 ? c.value : "machine-1";
            EXPECT_EQ(shell.GetRemoteDir(), service.dir + "/spool/" + site + "/" + product + "/" + machine);
            EXPECT_TRUE(fs::is_directory(service.dir + "/spool/" + site + "/" + product + "/" + machine));
            const std::string answer = Command(shell, "printf '[%s]\\n' \"$" + std::string(variable[which]) + "\"");
            EXPECT_NE(answer.find("[" + c.value + "]"), std::string::npos) << answer;
        }
        // A command's values and its remote file, each one word.
        SCOPED_TRACE(std::string(c.name) + " in a command");
        TVxSimpleSSH shell;
        Identify(shell);
        shell.Connect(false);
        const std::string printing = "printf '[%s]\\n'";
        if (c.control) {
            EXPECT_THROW(Command(shell, printing, "", {c.value}), EVxSSCControlCharacterException);
            EXPECT_THROW(Command(shell, printing, c.value), EVxSSCControlCharacterException);
            continue;
        }
        const std::string answer = Command(shell, printing, c.value, {c.value, "second"});
        EXPECT_NE(answer.find("[" + c.value + "]\r\n[second]\r\n[./" + RemoteBaseName(c.value) + "]"),
                  std::string::npos)
            << answer;
    }
    // Nothing ran, and nothing was made outside the spool.
    for (const auto& entry : fs::recursive_directory_iterator(home.path())) {
        const std::string path = entry.path().string();
        EXPECT_NE(entry.path().filename(), "ran") << path;
        if (path.find("outside") != std::string::npos) {
            EXPECT_EQ(path.rfind(service.dir + "/spool/", 0), 0u) << path;
        }
    }
}

TEST_F(SecureChannelTest, ReconnectClearsTheFolderExceptForPostCommands)
{
    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    service.Write("spool/5/roriravidev/machine-1/left.txt", "x");
    shell.Disconnect();
    Command(shell, "post_fetch_support", "left.txt");  // reconnects without "rm *"
    EXPECT_TRUE(Exists(service.MachineDir("machine-1") + "/left.txt"));
    shell.Disconnect();
    Command(shell, "get_messages");  // reconnects with "rm *"
    EXPECT_FALSE(Exists(service.MachineDir("machine-1") + "/left.txt"));
}

TEST_F(SecureChannelTest, BadSettingsFailBeforeAnyConnection)
{
    for (int key : {0, 4}) {
        SetConfigInt("User.SecureComm.Key", key);
        TVxSimpleSSH shell;
        Identify(shell);
        try {
            shell.Connect(false);
            ADD_FAILURE() << key;
        } catch (const EVxSimpleSCException&) {
            ADD_FAILURE() << "a channel exception for key " << key;
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "Invalid User.SecureComm.Key value.");
        }
    }
    SetConfigInt("User.SecureComm.Key", 2);
    const char* names[] = {"SiteID", "ProductID", "ProgramVersion", "MachineGUID", "Secret"};
    for (int blank = 0; blank < 5; ++blank) {
        TVxSimpleSSH shell;
        Identify(shell);
        const std::string none = "  ";
        if (blank == 0) shell.SetSiteID(none);
        if (blank == 1) shell.SetProductID(none);
        if (blank == 2) shell.SetProgramVersion(none);
        if (blank == 3) shell.SetMachineGUID(none);
        if (blank == 4) shell.SetSecret(none);
        try {
            shell.Connect(false);
            ADD_FAILURE() << names[blank];
        } catch (const EVxSSCMissingArgumentException& e) {
            EXPECT_STREQ(e.what(), names[blank]);
        }
    }
    EXPECT_EQ(ReadFile(service.dir + "/commands.log"), "");
}

TEST(SecureChannelSettingsTest, PortZeroMeansTwentyTwoAndAnEmptyUserSecurecomm)
{
    TempHome home;
    TestConfig config;
    SetConfigString("User.SecureComm.Host", "127.0.0.1");
    SetConfigInt("User.SecureComm.Port", 0);
    SetConfigString("User.SecureComm.User", "");
    TVxSimpleSSH shell;
    EXPECT_EQ(shell.GetPort(), 22);
    EXPECT_EQ(shell.GetUser(), "securecomm");
    EXPECT_EQ(shell.GetHostIndex(), -1);
}

TEST_F(SecureChannelTest, UnsafeKeyFilesAndChangedHostKeysAreRefused)
{
    {
        std::filesystem::permissions(service.dir + "/client_key", std::filesystem::perms::group_read,
                                     std::filesystem::perm_options::add);
        TVxSimpleSSH shell;
        Identify(shell);
        EXPECT_THROW(shell.Connect(false), EVxSSCSimpleSSHException);
        std::filesystem::permissions(service.dir + "/client_key", std::filesystem::perms::group_read,
                                     std::filesystem::perm_options::remove);
    }
    service.Run("rekey");
    TVxSimpleSSH shell;
    Identify(shell);
    try {
        shell.Connect(false);
        ADD_FAILURE() << "a changed host key was accepted";
    } catch (const EVxSSCSimpleSSHException& e) {
        EXPECT_NE(std::string(e.what()).find("host key has changed"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(shell.IsConnected());
    EXPECT_EQ(ReadFile(service.dir + "/commands.log"), "");
}

// Only a server whose key is in the known-hosts file is trusted: any other
// is refused before the client offers its key, so the login (and the
// secret sent after it) never happens.
TEST_F(SecureChannelTest, AServerNotInTheKnownHostsFileIsRefusedBeforeLogin)
{
    const std::string publicKey = ReadFile(service.dir + "/host_key.pub");
    const std::string hostKey = publicKey.substr(0, publicKey.rfind(' '));  // without the comment
    const struct {
        const char* name;
        std::string knownHosts;  // empty: no file at all
        bool rekey;
        const char* message;
    } cases[] = {
        {"missing file", "", false, "cannot be read"},
        {"empty file", "\n", false, "is not in"},
        {"another host only", "[127.0.0.1]:1 " + hostKey + "\n", false, "is not in"},
        {"changed host key", ReadFile(service.dir + "/known_hosts"), true, "host key has changed"},
    };
    for (const auto& c : cases) {
        const std::string file = home / (std::string(c.name) + ".known_hosts");
        if (!c.knownHosts.empty())
            home.Write(std::string(c.name) + ".known_hosts", c.knownHosts);
        SetConfigString("Machine.Services.SecureComm.KnownHosts", file);
        if (c.rekey)
            service.Run("rekey");
        const std::size_t logBefore = ReadFile(service.dir + "/sshd.log").size();

        TVxSimpleSSH shell;
        Identify(shell);
        try {
            shell.Connect(false);
            ADD_FAILURE() << c.name << ": the server was trusted";
        } catch (const EVxSSCSimpleSSHException& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_FALSE(shell.IsConnected()) << c.name;
        // The server saw connections but never a key or a login.
        const std::string serverLog = ReadFile(service.dir + "/sshd.log").substr(logBefore);
        EXPECT_NE(serverLog.find("Connection from 127.0.0.1"), std::string::npos) << c.name;
        EXPECT_EQ(serverLog.find("publickey"), std::string::npos) << c.name << ":\n" << serverLog;
        EXPECT_EQ(serverLog.find("Accepted"), std::string::npos) << c.name << ":\n" << serverLog;
        EXPECT_EQ(ReadFile(service.dir + "/commands.log"), "") << c.name;
    }
}

// The shell's folder is the machine's folder the shell changed to, never
// another line of the answer; a shell that could not change there stops
// before it clears anything.
TEST_F(SecureChannelTest, TheRemoteFolderIsTheMachinesFolderOrTheConnectFails)
{
    // The service's log cannot be written: tee says so before the folder.
    fs::remove(service.dir + "/bin/tee");
    service.Write("bin/tee", "#!/bin/sh\necho \"tee: /var/log/vextorial/x: Permission denied\" >&2\nexec cat\n");
    fs::permissions(service.dir + "/bin/tee", fs::perms::owner_all);
    {
        TVxSimpleSSH shell;
        Identify(shell);
        shell.Connect(true);
        EXPECT_EQ(shell.GetRemoteDir(), service.MachineDir("machine-1"));
    }
    // The machine's folder cannot be made: the shell stays in the spool.
    fs::remove_all(service.dir + "/spool/5");
    service.Write("spool/5", "a file where the site's folder belongs");
    service.Write("spool/keep.txt", "x");
    TVxSimpleSSH shell;
    Identify(shell);
    try {
        shell.Connect(true);
        ADD_FAILURE() << "connected in " << shell.GetRemoteDir();
    } catch (const EVxSSCSimpleSSHException& e) {
        EXPECT_NE(std::string(e.what()).find("could not change to the folder of this machine"), std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(shell.IsConnected());
    EXPECT_TRUE(Exists(service.dir + "/spool/keep.txt"));
}

TEST_F(SecureChannelTest, WithoutAConfiguredHostAFailedOpenMovesToTheOtherEndpoint)
{
    SetConfigString("User.SecureComm.Host", "");
    SetConfigString("Machine.Services.SecureComm.Endpoints", "127.0.0.2,127.0.0.1");
    TVxSimpleSSH shell;
    Identify(shell);
    EXPECT_EQ(shell.GetHost(), "127.0.0.2");
    shell.Connect(false);
    EXPECT_TRUE(shell.IsConnected());
    EXPECT_EQ(shell.GetHost(), "127.0.0.1");
    EXPECT_EQ(shell.GetHostIndex(), 1);
}

TEST_F(SecureChannelTest, FilesMakeTheRoundTripWholeAndACancelStopsATransfer)
{
    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    std::string data(5 * 1024 * 1024, '\0');
    std::mt19937 random(65);
    for (char& c : data)
        c = char(random());
    const std::string sent = home.Write("C:\\odd\\name.bin", data);

    TVxSimpleSFTP transfer;
    Identify(transfer);
    transfer.SetHost(shell.GetHostAddress());
    transfer.SetRemoteDir(shell.GetRemoteDir());
    int64_t lastDone = 0, total = 0;
    transfer.OnProgress = [&](TVxSimpleSC*, bool&, const std::string& line, int64_t done, int64_t max) {
        EXPECT_EQ(line, "*");
        lastDone = done;
        total = max;
    };
    transfer.SetRemoteFileName("C:\\odd\\name.bin");
    transfer.SetLocalFileName(sent);
    transfer.SendFile();
    EXPECT_TRUE(transfer.GetBooleanResult());
    EXPECT_EQ(lastDone, int64_t(data.size()));
    EXPECT_EQ(total, int64_t(data.size()));
    EXPECT_EQ(ReadFile(shell.GetRemoteDir() + "/name.bin"), data);

    transfer.SetRemoteFileName("name.bin");
    transfer.SetLocalFileName(home / "back.bin");
    transfer.FetchFile();
    EXPECT_TRUE(transfer.GetBooleanResult());
    EXPECT_EQ(ReadFile(home / "back.bin"), data);

    transfer.OnProgress = [](TVxSimpleSC*, bool& cancel, const std::string&, int64_t done, int64_t) {
        if (done > 1024 * 1024)
            cancel = true;
    };
    transfer.SetRemoteFileName("name.bin");
    transfer.SetLocalFileName(home / "cancelled.bin");
    transfer.FetchFile();
    EXPECT_FALSE(transfer.GetBooleanResult());
    EXPECT_FALSE(Exists(home / "cancelled.bin"));
    EXPECT_FALSE(Exists(home / "cancelled.bin.part"));

    // An upload stops as soon as it is cancelled, its answers owed read, and
    // leaves nothing on the server.
    TVxSimpleSFTP upload;
    Identify(upload);
    upload.SetHost(shell.GetHostAddress());
    upload.SetRemoteDir(shell.GetRemoteDir());
    upload.OnProgress = transfer.OnProgress;
    upload.SetRemoteFileName("stopped.bin");
    upload.SetLocalFileName(sent);
    upload.SendFile();
    EXPECT_FALSE(upload.GetBooleanResult());
    EXPECT_FALSE(Exists(shell.GetRemoteDir() + "/stopped.bin"));
    EXPECT_FALSE(Exists(shell.GetRemoteDir() + "/stopped.bin.part"));
}

// An upload lands whole under its name or not at all: one the server
// refuses part way (a file size limit) leaves no part of it, and an
// earlier whole copy under that name stays; a whole one replaces it.
TEST_F(SecureChannelTest, AnUploadLandsWholeOrNotAtAll)
{
    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    const std::string folder = shell.GetRemoteDir();
    const std::string small = home.Write("small.bin", std::string(1000, 's'));
    const std::string large = home.Write("large.bin", std::string(4 * 1024 * 1024, 'l'));
    const auto send = [&](const std::string& local, const std::string& remote) {
        return SendTo(shell, local, remote);
    };
    ASSERT_TRUE(send(small, "kept.bin"));
    ASSERT_TRUE(send(large, "replaced.bin"));
    ASSERT_TRUE(send(small, "replaced.bin"));
    EXPECT_EQ(ReadFile(folder + "/replaced.bin"), std::string(1000, 's'));

    service.Write("sftp-file-limit", "2048");
    for (const char* name : {"refused.bin", "kept.bin"}) {
        EXPECT_THROW(send(large, name), EVxSSCSimpleSFTPException) << name;
        EXPECT_FALSE(Exists(folder + "/" + name + ".part")) << name;
    }
    EXPECT_FALSE(Exists(folder + "/refused.bin"));
    EXPECT_EQ(ReadFile(folder + "/kept.bin"), std::string(1000, 's'));
}

// The upload of SecureChannelTest.AnUploadReplacesTheEarlierCopyInOneStepOrNotAtAll
// as a process of its own (this test program again, for this one test), so
// the test can kill it midway: it sends a file slowly to the service the
// test started.
TEST(SecureChannelChild, DISABLED_UploadsSlowly)
{
    const std::string service = std::getenv("VX_UPLOAD_SERVICE");
    vxssh::TSshSettings settings;
    settings.host = "127.0.0.1";
    settings.port = std::stoi(ReadFile(service + "/port"));
    settings.user = getpwuid(geteuid())->pw_name;
    settings.keyFile = service + "/client_key";
    settings.knownHostsFile = service + "/known_hosts";
    vxssh::TSshSession session;
    session.Open(settings);
    session.Upload(std::getenv("VX_UPLOAD_LOCAL"), std::getenv("VX_UPLOAD_REMOTE"), [](int64_t, int64_t) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return true;
    });
}

// An upload replaces the earlier copy under its name in one step, or leaves
// it as it was: over a server that refuses the plain rename (which cannot
// rename over a file), over one without the POSIX rename (the earlier copy
// steps aside until the new one is in place), over one that refuses every
// rename, and when the sending program is killed midway. A name that fills
// the server's limit but for three bytes goes up and comes back whole.
TEST_F(SecureChannelTest, AnUploadReplacesTheEarlierCopyInOneStepOrNotAtAll)
{
    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    const std::string folder = shell.GetRemoteDir();
    const std::string earlier(1000, 'e'), newer(300 * 1024, 'n');
    const std::string newFile = home.Write("new.bin", newer);
    const auto send = [&](const std::string& local, const std::string& remote) {
        return SendTo(shell, local, remote);
    };
    const auto leftBeside = [&](const std::string& name) {
        std::string left;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename() != name && entry.path().filename().string().rfind(name.substr(0, 20), 0) == 0)
                left += entry.path().filename().string() + " ";
        return left;
    };
    const struct {
        const char* name;
        const char* denied;  // SFTP requests the server refuses
        bool replaced;
    } cases[] = {
        {"plain rename refused", "rename", true},
        {"no POSIX rename", "posix-rename", true},
        {"every rename refused", "rename,posix-rename", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(service.dir + "/sftp-denied");
        const std::string target = folder + "/keep.bin";
        service.Write("spool/5/roriravidev/machine-1/keep.bin", earlier);
        service.Write("sftp-denied", c.denied);
        if (c.replaced) {
            EXPECT_TRUE(send(newFile, "keep.bin"));
        } else {
            EXPECT_THROW(send(newFile, "keep.bin"), EVxSSCSimpleSFTPException);
        }
        EXPECT_EQ(ReadFile(target), c.replaced ? newer : earlier);
        EXPECT_EQ(leftBeside("keep.bin"), "");
    }
    fs::remove(service.dir + "/sftp-denied");

    // Killed midway, the earlier copy stays; the next upload replaces it.
    const std::string target = folder + "/killed.bin";
    service.Write("spool/5/roriravidev/machine-1/killed.bin", earlier);
    const std::string slow = home.Write("slow.bin", std::string(4 * 1024 * 1024, 's'));
    const std::vector<std::pair<const char*, std::string>> told = {
        {"VX_UPLOAD_SERVICE", service.dir}, {"VX_UPLOAD_LOCAL", slow}, {"VX_UPLOAD_REMOTE", target}};
    for (const auto& [name, value] : told)
        setenv(name, value.c_str(), 1);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execl("/proc/self/exe", "vx_online_tests", "--gtest_filter=SecureChannelChild.DISABLED_UploadsSlowly",
                "--gtest_also_run_disabled_tests", nullptr);
        ::_exit(127);
    }
    for (const auto& [name, value] : told)
        unsetenv(name);
    ASSERT_GT(child, 0);
    const std::string part = target + ".part";
    // The upload moves while its file beside the target grows.
    vxtest::VxProgressWatch watch(std::chrono::seconds(30));
    watch.Watch(fs::path(target).parent_path().string());
    watch.WaitUntil([&] { return Exists(part) && fs::file_size(part) >= 64 * 1024; });
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(Exists(part)) << "the upload never started: " << watch.Report();
    EXPECT_EQ(ReadFile(target), earlier);
    EXPECT_TRUE(send(newFile, "killed.bin"));
    EXPECT_EQ(ReadFile(target), newer);
    EXPECT_EQ(leftBeside("killed.bin"), "");

    // 252 bytes: the name with ".part" would pass the server's 255.
    const std::string longName = std::string(248, 'L') + ".bin";
    ASSERT_EQ(longName.size(), 252u);
    EXPECT_TRUE(send(newFile, longName));
    EXPECT_EQ(ReadFile(folder + "/" + longName), newer);
    EXPECT_EQ(leftBeside(longName), "");
    TVxSimpleSFTP download;
    Identify(download);
    download.SetHost(shell.GetHostAddress());
    download.SetRemoteDir(folder);
    download.SetRemoteFileName(longName);
    download.SetLocalFileName(home / longName);
    download.FetchFile();
    EXPECT_TRUE(download.GetBooleanResult());
    EXPECT_EQ(ReadFile(home / longName), newer);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An answer is told from the next only by the prompt that ends it. Every
// road that can leave the shell out of step (a login whose prompt comes
// late, a cancel at the banner, in the set-up or in a command, a wait that
// timed out, a set-up that never ended however much the shell printed)
// ends with the next commands reading each its own answer, in a
// shell set up in the machine's folder: never the service's own prompt, a
// command's echo taken for the prompt, or the rest of an earlier answer.
TEST_F(SecureChannelTest, AfterAnyRoadThatLeftTheShellOutOfStepEachAnswerIsItsOwn)
{
    const auto cancelAt = [](TVxSimpleSSH& shell, std::function<bool(const std::string&)> where) {
        shell.OnProgress = [where](TVxSimpleSC*, bool& cancel, const std::string& line, int64_t, int64_t) {
            if (where(line))
                cancel = true;
        };
    };
    const struct {
        const char* road;
        std::function<void(TVxSimpleSSH&)> run;
    } roads[] = {
        {"the first prompt came late",
         [&](TVxSimpleSSH& shell) {
             service.Write("login-delay", "2");
             shell.FirstPromptTimeout = 300;
             EXPECT_THROW(shell.Connect(false), EVxSSCNoShellPromptException);
             EXPECT_FALSE(shell.IsConnected());
             fs::remove(service.dir + "/login-delay");
             shell.FirstPromptTimeout = 30000;
         }},
        {"the shell stalled in the set-up",
         [&](TVxSimpleSSH& shell) {
             service.Write("stty-delay", "3");
             shell.FirstPromptTimeout = 500;
             shell.Connect(false);
             EXPECT_FALSE(shell.IsConnected());
             fs::remove(service.dir + "/stty-delay");
             shell.FirstPromptTimeout = 30000;
         }},
        {"the shell talked all through the set-up",
         [&](TVxSimpleSSH& shell) {
             service.Write("stty-chatter", "3");
             shell.FirstPromptTimeout = 1000;
             shell.Connect(false);
             EXPECT_FALSE(shell.IsConnected());
             fs::remove(service.dir + "/stty-chatter");
             shell.FirstPromptTimeout = 30000;
         }},
        {"cancelled at the login banner",
         [&](TVxSimpleSSH& shell) {
             cancelAt(shell, [](const std::string&) { return true; });
             shell.Connect(false);
             EXPECT_FALSE(shell.IsConnected());
         }},
        {"cancelled in the set-up",
         [&](TVxSimpleSSH& shell) {
             cancelAt(shell, [](const std::string& line) { return line.rfind(TVxSimpleSSH::kShellPrompt, 0) == 0; });
             shell.Connect(false);
             EXPECT_FALSE(shell.IsConnected());
         }},
        {"cancelled in a command",
         [&](TVxSimpleSSH& shell) {
             shell.Connect(false);
             cancelAt(shell, [](const std::string& line) { return line == "started"; });
             const std::string cut = Command(shell, "echo started; sleep 1; echo finished-late");
             EXPECT_FALSE(Has(cut, "finished-late")) << cut;
         }},
        {"a wait that timed out",
         [&](TVxSimpleSSH& shell) {
             shell.Connect(false);
             shell.CommandTimeout = 300;
             Command(shell, "sleep 2; echo finished-late");
             EXPECT_EQ(shell.GetErrorCode(), -1);
         }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        TVxSimpleSSH shell;
        Identify(shell);
        road.run(shell);
        shell.OnProgress = nullptr;
        shell.Cancel.SetValue(false);
        shell.StoreErrorCodeResult();
        // A wrong prompt shows here as a time-out, not as a wait without end.
        shell.CommandTimeout = 20000;
        const std::string first = Command(shell, "echo first-$SITE_ID");
        const std::string second = Command(shell, "echo second-$MACHINE_ID");
        EXPECT_TRUE(Has(first, "first-5")) << first;
        EXPECT_TRUE(Has(second, "second-machine-1")) << second;
        for (const std::string& answer : {first, second}) {
            EXPECT_FALSE(Has(answer, "finished-late")) << answer;
            EXPECT_FALSE(Has(answer, "stand-in$")) << answer;
        }
        EXPECT_FALSE(Has(second, "first-")) << second;
        EXPECT_EQ(shell.GetErrorCode(), 0);
        EXPECT_EQ(shell.GetRemoteDir(), service.MachineDir("machine-1"));
    }
}

// Without a command time-out a wait has no limit: a cancel ends it, also one
// that comes from another thread while the progress handler runs (the
// dialog's, while the runner waits for the main thread), and a shell the
// server closed ends it with an error.
TEST_F(SecureChannelTest, AWaitWithoutLimitEndsAtACancelOrWithAnErrorWhenTheShellCloses)
{
    TVxSimpleSSH shell;
    Identify(shell);
    ASSERT_EQ(shell.CommandTimeout, 0);
    shell.Connect(false);
    shell.OnProgress = [&shell](TVxSimpleSC*, bool&, const std::string& line, int64_t, int64_t) {
        if (line == "started")
            shell.Cancel.SetValue(true);
    };
    const std::string cut = Command(shell, "echo started; sleep 20; echo finished");
    EXPECT_TRUE(Has(cut, "started")) << cut;
    EXPECT_FALSE(Has(cut, "finished")) << cut;
    EXPECT_TRUE(shell.Cancel.GetValue());

    shell.OnProgress = nullptr;
    shell.Cancel.SetValue(false);
    try {
        Command(shell, "exit");
        ADD_FAILURE() << "a closed shell answered";
    } catch (const EVxSSCSimpleSSHException& e) {
        EXPECT_TRUE(Has(e.what(), "closed")) << e.what();
    }
    EXPECT_EQ(shell.GetErrorCode(), -1);
    shell.StoreErrorCodeResult();
    EXPECT_TRUE(Has(Command(shell, "echo again"), "again"));
}

// The keep-alive comes from the main thread while the runner's thread may
// hold the channel: it is not sent then (and does not wait), and when sent
// it leaves the runner's answer alone.
TEST_F(SecureChannelTest, AnotherThreadsIdleCommandNeitherWaitsForNorCrossesACommand)
{
    TVxSimpleSSH shell;
    Identify(shell);
    shell.Connect(false);
    std::atomic<bool> started {false};
    shell.OnProgress = [&started](TVxSimpleSC*, bool&, const std::string& line, int64_t, int64_t) {
        if (line == "started")
            started = true;
    };
    std::string answer;
    std::thread worker([&] {
        try {
            answer = Command(shell, "echo started; sleep 2; echo finished");
        } catch (const std::exception& e) {
            answer = e.what();
        }
        started = true;
    });
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(shell.SendIdleCommand("echo KeepAlive"));
    worker.join();
    EXPECT_TRUE(Has(answer, "finished")) << answer;
    EXPECT_FALSE(Has(answer, "KeepAlive")) << answer;

    EXPECT_TRUE(shell.SendIdleCommand("echo KeepAlive"));
    EXPECT_EQ(shell.GetStringResult(), answer);
    const std::string next = Command(shell, "echo next");
    EXPECT_TRUE(Has(next, "next")) << next;
    EXPECT_FALSE(Has(next, "KeepAlive")) << next;
}

TEST(AnswerProgressTest, ServerLinesMoveThePositionAndMaximum)
{
    TVxAnswerProgress p;
    const struct {
        const char* line;
        int64_t position, maximum;
    } steps[] = {
        {"*", 0, -1},          {"*", 1, -1},           {"gbak: phase", 0, 3000}, {"gbak: more", 1, 3000},
        {"  /tmp/x", 0, 40},   {"    [1/40]", 1, 40},  {"    block 2", 2, 40},  {"done", 40, 40},
        {"    [3/40]", 40, 40}, {"MAX: 900", 40, 900}, {"CUR: 12", 12, 900},   {"CUR: twelve", -1, 900},
        {"plain text", -1, 900},
    };
    for (const auto& s : steps) {
        p.Classify(s.line, 40);
        EXPECT_EQ(p.position, s.position) << s.line;
        EXPECT_EQ(p.maximum, s.maximum) << s.line;
    }
}

}  // namespace
