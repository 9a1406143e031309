// bench-export: the list export of every subscriber to a CSV file (every
// TBL_ADDRESS column, the extra e-mail addresses and the last payment of
// each subscriber) beside isql-fb printing the same select, on one generated
// list in one run:
//
//   program   bench-export --export <list> <csv>
//   isql-fb   echo "select * from TBL_ADDRESS order by ADDRESS_ID;" | isql-fb -q <list> > <text>
//
//   bench-export [subscribers=100000] [rounds=3]
//
// Both run as child processes, taking turns, so each one's time and peak
// memory are their own (the export prints its own peak; the parent's figure
// is the largest child's so far). Prints the medians, the output sizes, the
// peaks and the time ratio; exits 1 when a run fails.
#include "bench/backup/BenchPipe.h"
#include "foundation/system/VxProgramData.h"
#include "platform/fb/VxFBEngine.h"
#include "session/list/TPdmList.h"
#include "shell/dialogs/VxListExport.h"
#include "subscribers/payments/TPdmPayments.h"
#include "tools/make-sample-list/SampleList.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace benchpipe;

namespace {

class QuietProgress : public IExportProgress {
public:
    void Task(const std::string&, int) override {}
    void Line(const std::string&) override {}
    bool RowFailed(const std::string& message) override
    {
        std::fprintf(stderr, "%s\n", message.c_str());
        return false;
    }
};

// The child's part: one export of every record.
int ExportOnly(const std::string& listFile, const std::string& csvFile)
{
    TPdmList list;
    list.OpenList(listFile);
    TPdmPayments payments(&list);
    TListExport run(list);
    run.Choice = 0;
    run.LastPayment = [&payments](int addressId) -> std::optional<TLastPayment> {
        const std::optional<TPaymentRow> row = payments.LastPayment(addressId);
        if (!row) return std::nullopt;
        return TLastPayment {row->TransactionDate, row->Amount, row->PaymentTerm};
    };
    TCsvExportWriter csv(csvFile);
    QuietProgress progress;
    run.Run(csv, progress);
    list.CloseList();
    // The parent's count of its children's peak is the largest child's so
    // far; the export's own peak is told here.
    std::printf("          export process peak memory %ld KiB\n", PeakKiB(RUSAGE_SELF));
    return 0;
}

double MiB(const std::string& file) { return static_cast<double>(fs::file_size(file)) / (1024.0 * 1024.0); }

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    if (argc == 4 && std::strcmp(argv[1], "--export") == 0) return ExportOnly(argv[2], argv[3]);
    const int count = argc > 1 ? std::stoi(argv[1]) : 100000;
    const int rounds = std::max(1, argc > 2 ? std::stoi(argv[2]) : 3);
    std::string pattern = (fs::temp_directory_path() / "vxexport-bench-XXXXXX").string();
    const std::string folder = ::mkdtemp(pattern.data());
    ::setenv("TMPDIR", folder.c_str(), 1);
    const std::string self = fs::read_symlink("/proc/self/exe").string();

    int rc = 0;
    try {
        const std::string list = folder + "/Sample.zcl";
        TSampleListOptions options;
        options.ListFile = list;
        options.TemplateFile = TPVxProgramData().GetProgramFolder() + "/listmeta.zcb";
        options.Count = count;
        auto start = Clock::now();
        MakeSampleList(options);
        std::printf("list      %d subscribers, %.1f MiB, made in %.1f s\n", count, MiB(list), Seconds(start));

        const std::string csv = folder + "/export.csv", text = folder + "/isql.txt";
        std::vector<double> ours, theirs;
        long ourPeak = 0, theirPeak = 0;
        for (int round = 0; round < rounds; ++round) {
            start = Clock::now();
            theirPeak = std::max(theirPeak, RunPipe("echo 'select * from TBL_ADDRESS order by ADDRESS_ID;' | "
                                                    "isql-fb -q \"$1\" > \"$2\"",
                                                    list, text));
            theirs.push_back(Seconds(start));
            start = Clock::now();
            ourPeak = std::max(ourPeak, RunChild(self, {self, "--export", list, csv}, "the program's export"));
            ours.push_back(Seconds(start));
            std::printf("round %d   export %.2f s   (isql-fb %.2f s)\n", round + 1, ours.back(), theirs.back());
        }
        std::printf("export    program %.2f s, %.1f MiB CSV   isql-fb %.2f s, %.1f MiB text   ratio %.3f\n",
                    Median(ours), MiB(csv), Median(theirs), MiB(text), Median(ours) / Median(theirs));
        std::printf("peak memory   program %ld KiB   isql-fb pipe %ld KiB\n", ourPeak, theirPeak);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench-export: %s\n", e.what());
        rc = 1;
    }
    fs::remove_all(folder);
    return rc;
}
