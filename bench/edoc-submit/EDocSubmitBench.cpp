// bench-edoc-submit: what a submission of a large Periodicals mailing does
// before its first command reaches the communicator: the stored statistics
// restored into the presort engine with the print order numbered and read
// back (the refresh), the address labels sorted with their positions, the
// records sorted for the summaries and for the submission and one summary
// made per list. Beside it, `LC_ALL=C sort` of the same label lines, and
// the peak memory of this process.
//
//   bench-edoc-submit [labels=100000]
//
// The statistics are testdata/statements/periodicals-pv37.stats (a real
// sort's lines); the labels are made: 100 lists, a bundle every 7 pieces.
#include "PeriodicalFixture.h"

#include "edoc/submission/MailingRecords.h"
#include "presort/core/VxPostalSort.h"
#include "presort/outputs/VxPostalSortSteps.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

double PeakMiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

TEDocLines Labels(int count)
{
    TEDocLines labels;
    labels.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        char list[16], bundle[16], serial[16];
        std::snprintf(list, sizeof list, "%03d", (i * 37) % 100 + 1);
        std::snprintf(bundle, sizeof bundle, "%6d", (count - i) / 7 + 1);
        std::snprintf(serial, sizeof serial, "%09d", i + 1);
        labels.push_back(fixture::Line(' ', {{15, bundle}, {22, "001"}, {69, list}, {325, serial}, {346, bundle}}, 430));
    }
    return labels;
}

}  // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::ifstream in(std::string(VX_SOURCE_DIR) + "/testdata/statements/periodicals-pv37.stats");
    TEDocLines stored;
    for (std::string line; std::getline(in, line);) stored.push_back(line);
    TEDocLines labels = Labels(count);
    {
        std::ofstream out("/tmp/bench-edoc-submit-labels.txt", std::ios::binary);
        for (const std::string& label : labels) out << label << '\n';
    }

    const auto start = std::chrono::steady_clock::now();
    TVxPostalSort engine;
    for (const std::string& line : stored) engine.LoadStatsLine(line.c_str());
    engine.LoadStatsLine("[Done]");
    engine.NumberPrintOrder(PostalSortSteps());
    TEDocLines lines;
    for (std::string line = engine.GetStatsFileLine(); line != "[Done]"; line = engine.GetStatsFileLine())
        lines.push_back(line);
    lines.push_back("XMLMAIL");
    const double refresh = Seconds(start);
    const auto sorts = std::chrono::steady_clock::now();
    const int keyPosition = static_cast<int>(labels.front().size()) + 1;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        char position[16];
        std::snprintf(position, sizeof position, "%7u", static_cast<unsigned>(i));
        labels[i] += position;
    }
    edoc::SortLabelLines(labels, keyPosition);
    edoc::SortPieceRecordsForSubmission(lines, keyPosition);
    edoc::SortLabelLines(labels, keyPosition);
    TEDocLines summaries;
    edoc::BuildListSummaries(lines, summaries, false, keyPosition);
    const double sorting = Seconds(sorts);
    const double total = Seconds(start);

    const auto shell = std::chrono::steady_clock::now();
    const int status = std::system("LC_ALL=C sort /tmp/bench-edoc-submit-labels.txt > /dev/null");
    const double sortTool = Seconds(shell);
    std::remove("/tmp/bench-edoc-submit-labels.txt");

    std::printf("labels %d, statistics lines %zu, lists %zu\n", count, lines.size(), summaries.size());
    std::printf("refresh and print order %.3f s, label and record sorts and summaries %.3f s, to the first command "
                "%.3f s, peak %.1f MiB\n",
                refresh, sorting, total, PeakMiB());
    std::printf("LC_ALL=C sort of the same label lines %.3f s (exit %d); ratio of the sorts %.2f\n", sortTool, status,
                sortTool > 0 ? sorting / sortTool : 0.0);
    return 0;
}
