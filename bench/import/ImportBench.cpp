// The import's timings, run by hand from the program folder:
//   bench-import [addresses] [income] [statistics]  (default 100000 1000000 200000)
// make-qpv2-folder writes a folder whose list "AA" holds that many address
// numbers and about three auxiliary records each, one income transaction
// per subscriber and `income` more, and `statistics` carrier statistics
// besides the planted ones; the list is imported as
// the dialog does, and the time of each step, the peak memory and the
// processor time printed (on a busy machine the wall time runs ahead of it).
// Then the rows the import wrote are dumped as one isql script, in
// EXECUTE BLOCK batches of 200 rows, and loaded by isql-fb into a new list
// from the template in one transaction, timed the same way: the engine's
// own pace for the same rows, and the ratio of the two.
#include "bench/reports/BenchClock.h"
#include "foundation/system/VxOsUtil.h"
#include "import/driver/TQP2Import.h"
#include "import/files/QP2ListIndex.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/ui/ApplicationStart.h"
#include "session/backup/TPdmBackup.h"
#include "session/list/TPdmList.h"
#include "session/list/TPdmProgram.h"
#include "session/list/TPdmUser.h"
#include "session/seams/VxStatusProgress.h"
#include "tools/tool-config/VxToolConfig.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using benchclock::Clock;
using benchclock::RunTimed;
using benchclock::Seconds;

// Notes when each conversion step begins ("Doing ...").
class TStepClock : public TVxPlainProgress {
public:
    struct TMark {
        std::string step;
        Clock::time_point at;
    };
    explicit TStepClock(std::vector<TMark>& marks) : marks_(marks) {}
    void AddProgress(const std::string& text) override
    {
        TVxPlainProgress::AddProgress(text);
        marks_.push_back({text, Clock::now()});
    }

private:
    std::vector<TMark>& marks_;
};

std::string SqlLiteral(const TVxFBValue& value)
{
    switch (value.GetKind()) {
    case TVxFBValue::Kind::Integer:
    case TVxFBValue::Kind::Decimal:
    case TVxFBValue::Kind::Double: return value.AsString();
    default: break;
    }
    std::string text = "'";
    for (char ch : value.AsString()) text += ch == '\'' ? std::string("''") : std::string(1, ch);
    return text + "'";
}

// Insert statements gathered into EXECUTE BLOCK statements: isql's batched
// load, one statement per block of rows.
class TBlockWriter {
public:
    explicit TBlockWriter(std::ofstream& script) : script_(script) {}
    ~TBlockWriter() { Flush(); }
    void Add(const std::string& insert)
    {
        block_ += insert + ";\n";
        if (++rows_ == kRows || block_.size() > kBytes) Flush();
    }
    void Flush()
    {
        if (rows_ > 0) script_ << "EXECUTE BLOCK AS BEGIN\n" << block_ << "END^\n";
        block_.clear();
        rows_ = 0;
    }

private:
    static constexpr int kRows = 200;
    static constexpr std::size_t kBytes = 48 * 1024;
    std::ofstream& script_;
    std::string block_;
    int rows_ = 0;
};

// Every row of the tables the import fills, as insert statements in
// batches (not the bundle routes: a new set's trigger writes its default
// route itself).
std::int64_t DumpRows(TPdmList& list, const std::string& scriptFile, const std::string& target)
{
    std::ofstream script(scriptFile, std::ios::binary);
    script << "SET NAMES WIN1252;\nCONNECT '" << target << "' USER 'SYSDBA';\nSET AUTODDL OFF;\n"
           << "DELETE FROM TBL_RATE;\nSET TERM ^ ;\n";
    std::int64_t rows = 0;
    TVxFBTransaction t(list.dbcList, TVxFBTransaction::Mode::ReadOnly);
    for (const char* table : {"TBL_RATE", "TBL_PROMO_RATE", "TBL_RACK", "TBL_AGENT", "TBL_CONTRACTOR",
                              "TBL_DELIVERY_ROUTE", "TBL_ADDRESS", "TBL_PAYMENT", "TBL_MEMO", "TBL_RACK_STATS",
                              "TBL_AGENT_STATS", "TBL_CONTRACTOR_STATS", "TBL_DELIVERY_ROUTE_STATS",
                              "TBL_INCOME_TRANSACTION", "TBL_INSERT", "TBL_INSERT_ROUTE", "TBL_SD_ROUTE",
                              "TBL_SD_DROP", "TBL_MSG"}) {
        TVxFBQuery q(list.dbcList, t);
        q.SetSQL(std::string("select * from ") + table);
        q.ExecQuery();
        TBlockWriter blocks(script);
        for (; !q.Eof(); q.Next(), ++rows) {
            std::string names, values;
            for (int i = 0; i < q.FieldCount(); ++i) {
                const TVxFBValue& value = q.CurrentRow()[static_cast<std::size_t>(i)];
                if (value.IsNull() || q.Column(i).IsBlob()) continue;
                names += (names.empty() ? "" : ",") + q.Column(i).Name;
                values += (values.empty() ? "" : ",") + SqlLiteral(value);
            }
            blocks.Add(std::string("INSERT INTO ") + table + " (" + names + ") VALUES (" + values + ")");
        }
        q.Close();
    }
    t.Commit();
    script << "SET TERM ; ^\nCOMMIT;\n";
    return rows;
}

// Processor time of this process (the embedded engine included), user and system.
double ProcessorSeconds()
{
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    return self.ru_utime.tv_sec + self.ru_stime.tv_sec + (self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    PrepareEmbeddedEngine();
    const int addresses = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int income = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const int statistics = argc > 3 ? std::atoi(argv[3]) : 200000;
    const fs::path home = fs::temp_directory_path() / ("bench-import-" + std::to_string(getpid()));
    for (const char* sub : {"config", "data", "machine"}) fs::create_directories(home / sub);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("VX_MACHINE_DIR", (home / "machine").c_str(), 1);
    const std::string folder = (home / "QPV2").string();
    const std::string program = GetProgramDir();
    RunTimed("make-qpv2-folder", {program + "/make-qpv2-folder", folder, "--addresses", std::to_string(addresses),
                                  "--income", std::to_string(income), "--statistics", std::to_string(statistics)});
    auto records = [&folder](const char* kind, std::uintmax_t size) {
        return static_cast<std::intmax_t>(fs::file_size(folder + "/QPDATA/qp" + kind + "AA.dat") / size - 1);
    };
    std::printf("list AA: %d address numbers, %jd auxiliary records, %jd income records, %jd carrier statistics\n",
                addresses, records("axad", 221), records("ictr", 142), records("tcdr", 53));

    vxui::TStartedApplication<> started(argc, argv, vxui::TScreenUse::NoWindow, vxui::ToolStartEnds("bench-import"));
    TVxToolConfig config(program);
    TPdmProgram programModule;
    programModule.SetProgramFolder(program);
    programModule.DataModuleCreate();
    TPdmUser user;
    TPdmBackup backup;
    TPdmList list;
    const std::string dataDir = (home / "lists").string();
    fs::create_directories(dataDir);

    std::vector<TStepClock::TMark> marks;
    TQP2Import import;
    import.DataDir = dataDir;
    import.MakeStatusDialog = [&marks] { return std::make_unique<TStepClock>(marks); };
    const double cpuBefore = ProcessorSeconds();
    const auto start = Clock::now();
    marks.push_back({"Creating the new list", start});
    import.BeginRun(folder);
    import.ImportList("Daily Herald", "AA");
    import.EndRun();
    const auto end = Clock::now();
    rusage self {};
    getrusage(RUSAGE_SELF, &self);
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto until = i + 1 < marks.size() ? marks[i + 1].at : end;
        std::printf("  %-32s %8.2f s\n", marks[i].step.c_str(), std::chrono::duration<double>(until - marks[i].at).count());
    }
    std::printf("%-34s %8.2f s   peak memory %7.1f MB   processor %.2f s\n", "import (all steps)", Seconds(start),
                self.ru_maxrss / 1024.0, ProcessorSeconds() - cpuBefore);
    for (const std::string& line : import.ImportResults) std::printf("  %s\n", line.c_str());

    const std::string target = dataDir + "/isql.zcl";
    list.CreateListFromTemplate(target, true);
    list.OpenList(dataDir + "/Daily Herald.zcl");
    const std::int64_t rows = DumpRows(list, (home / "rows.sql").string(), target);
    list.CloseList();
    std::printf("isql script: %jd rows, %.1f MB\n", static_cast<std::intmax_t>(rows),
                fs::file_size(home / "rows.sql") / 1048576.0);
    const auto isqlStart = Clock::now();
    RunTimed("isql-fb loading the same rows", {"isql-fb", "-q", "-b", "-i", (home / "rows.sql").string()});
    const double isqlSeconds = Seconds(isqlStart);
    std::printf("%-34s %8.2f\n", "ratio import / isql load",
                std::chrono::duration<double>(end - start).count() / isqlSeconds);
    fs::remove_all(home);
    return 0;
}
