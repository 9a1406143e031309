// bench-securecomm: the secure channel's SFTP transfers and MD5 check beside
// OpenSSH's sftp and md5sum, against the service stand-in on 127.0.0.1 in
// one run, and the processor time the channel spends while it waits for a
// slow answer of the shell (it polls every millisecond):
//
//   ours       TSshSession::Open and Upload, Download, then TMd5 over the file
//   reference  sftp -b put, then sftp -b get (each its own login) with the
//              same key and known hosts, md5sum
//
//   bench-securecomm [MiB=500] [answer seconds=60]
//
// Prints times, peak memory and the ratios; exits 1 when a run fails or the
// digests differ. The work folder under /tmp is removed at the end.
#include "bench/backup/BenchPipe.h"
#include "platform/crypto/Md5.h"
#include "platform/ssh/SshSession.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>

#include <pwd.h>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

std::string ReadAll(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void MakeFile(const std::string& file, long mib)
{
    std::mt19937_64 random(65);
    std::vector<std::uint64_t> block(1024 * 1024 / sizeof(std::uint64_t));
    std::ofstream out(file, std::ios::binary);
    for (long i = 0; i < mib; ++i) {
        for (auto& word : block) word = random();
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 8));
    }
}

std::string Md5Of(const std::string& file)
{
    vxcrypto::TMd5 md5;
    std::ifstream in(file, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
        md5.Update(buffer.data(), static_cast<std::size_t>(in.gcount()));
    return md5.HexDigest();
}

double CpuSeconds()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    const long mib = argc > 1 ? std::stol(argv[1]) : 500;
    const int answerSeconds = argc > 2 ? std::stoi(argv[2]) : 60;
    std::string pattern = "/tmp/vxsecurecomm-bench-XXXXXX";
    const std::string folder = ::mkdtemp(pattern.data());
    const std::string standIn = std::string(VX_SOURCE_DIR) + "/tools/service-stand-in/service-stand-in";
    const std::string service = folder + "/service";
    int rc = 0;
    try {
        RunChild(standIn, {standIn, "start", service}, "service-stand-in start");
        vxssh::TSshSettings settings;
        settings.host = "127.0.0.1";
        settings.port = std::stoi(ReadAll(service + "/port"));
        settings.user = ::getpwuid(::geteuid())->pw_name;
        settings.keyFile = service + "/client_key";
        settings.knownHostsFile = service + "/known_hosts";

        const std::string source = folder + "/source.bin";
        MakeFile(source, mib);
        std::printf("file      %ld MiB\n", mib);

        // Ours.
        const long before = PeakKiB(RUSAGE_SELF);
        vxssh::TSshSession session;
        auto start = Clock::now();
        session.Open(settings);  // counted with the upload, as sftp's login is
        session.Upload(source, service + "/spool/ours.bin", {});
        const double oursUp = Seconds(start);
        start = Clock::now();
        session.Download(service + "/spool/ours.bin", folder + "/ours.bin", {});
        const double oursDown = Seconds(start);
        start = Clock::now();
        const std::string oursDigest = Md5Of(folder + "/ours.bin");
        const double oursMd5 = Seconds(start);
        const long oursPeak = PeakKiB(RUSAGE_SELF);

        // OpenSSH's client and md5sum on the same files: the put and the get
        // each in a run of its own, so each direction has its own ratio.
        const auto sftp = [&](const std::string& command) {
            const std::string batch = folder + "/batch";
            std::ofstream(batch) << command << "\n";
            const auto began = Clock::now();
            const long peak = RunChild("/usr/bin/sftp",
                                       {"sftp", "-q", "-b", batch, "-i", settings.keyFile, "-o",
                                        "UserKnownHostsFile=" + settings.knownHostsFile, "-o",
                                        "StrictHostKeyChecking=yes", "-o", "BatchMode=yes", "-P",
                                        std::to_string(settings.port), settings.user + "@127.0.0.1"},
                                       "sftp");
            return std::make_pair(Seconds(began), peak);
        };
        const auto [theirsUp, sftpPeakUp] = sftp("put " + source + " " + service + "/spool/theirs.bin");
        const auto [theirsDown, sftpPeakDown] = sftp("get " + service + "/spool/theirs.bin " + folder + "/theirs.bin");
        start = Clock::now();
        RunPipe("md5sum \"$1\" > \"$2\"", folder + "/theirs.bin", folder + "/theirs.md5");
        const double theirsMd5 = Seconds(start);
        const std::string theirsDigest = ReadAll(folder + "/theirs.md5").substr(0, 32);

        std::printf("ours      up %.2f s (with login), down %.2f s, md5 %.2f s, peak %ld KiB (before %ld)\n", oursUp,
                    oursDown, oursMd5, oursPeak, before);
        std::printf("reference sftp put %.2f s, get %.2f s (each with login; peak %ld KiB), md5sum %.2f s\n",
                    theirsUp, theirsDown, std::max(sftpPeakUp, sftpPeakDown), theirsMd5);
        std::printf("ratio     up %.2f, down %.2f, md5 %.2f\n", oursUp / theirsUp, oursDown / theirsDown,
                    oursMd5 / theirsMd5);
        if (oursDigest != theirsDigest) {
            std::printf("digests differ: %s vs %s\n", oursDigest.c_str(), theirsDigest.c_str());
            rc = 1;
        }

        // A slow answer: the shell's output polled every millisecond.
        session.OpenShell();
        session.WriteShell("sleep " + std::to_string(answerSeconds) + "; echo BENCH-ANSWER\n");
        const double cpuBefore = CpuSeconds();
        start = Clock::now();
        std::string answer;
        // The shell echoes the command line too: the answer is the line that begins with the word.
        while (answer.find("\nBENCH-ANSWER") == std::string::npos && Seconds(start) < answerSeconds + 30) {
            if (session.ShellPending(1)) answer += session.ReadShell(false);
        }
        const double waited = Seconds(start);
        std::printf("answer    waited %.1f s, processor %.2f s (%.1f %%)\n", waited, CpuSeconds() - cpuBefore,
                    100.0 * (CpuSeconds() - cpuBefore) / waited);
        session.Close();
    } catch (const std::exception& error) {
        std::printf("failed: %s\n", error.what());
        rc = 1;
    }
    RunChild(standIn, {standIn, "stop", service}, "service-stand-in stop");
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return rc;
}
