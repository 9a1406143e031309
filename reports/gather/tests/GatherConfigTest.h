// The gatherers' tests that read the list's settings: the sample list with
// the program's configuration service bound to it, and archived report
// rows of the close of 07/01/2026.
#pragma once

#include "reports/engine/run/TextReportRun.h"
#include "reports/gather/tests/GatherTestList.h"
#include "session/tests/SessionConfigSupport.h"

#include <memory>

namespace gathertest {

class GatherConfigTest : public GatherListTest {
protected:
    void SetUp() override
    {
        GatherListTest::SetUp();
        config_ = std::make_unique<sessiontest::TestConfig>();
        list_->BindListConfig();
    }
    void TearDown() override
    {
        list_->UnbindListConfig();
        config_.reset();
        GatherListTest::TearDown();
    }
    void SetKey(const std::string& key, const TVxVariant& value) { config_->Service().SetConfigValue(key, value); }

    // A TBL_POSTAL_REP_ARCHIVE row of the close of 07/01/2026; its id.
    static std::int64_t ArchiveRow(const std::string& alpha, const std::string& type, const TVxLines& lines,
                                   bool printed = false)
    {
        const std::int64_t id = list_->dbcList.Gen_Id("GEN_TBL_POSTAL_REP_ARCHIVE_ID");
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL("insert into TBL_POSTAL_REP_ARCHIVE (POSTAL_REP_ARCHIVE_ID, CLOSE_DATE, REPORT_TYPE, ALPHA_REPORT_ID, "
                 "PRINTED_DATE, REPORT_DATA) values (:ID, :D, :T, :A, :P, :R)");
        q.ParamByName("ID").SetAsInt64(id);
        q.ParamByName("D").SetAsDateTime(EncodeDate(2026, 7, 1));
        q.ParamByName("T").SetAsString(type);
        q.ParamByName("A").SetAsString(alpha);
        if (printed)
            q.ParamByName("P").SetAsDateTime(EncodeDate(2026, 7, 2));
        else
            q.ParamByName("P").Clear();
        q.ParamByName("R").SetAsBlob(TextOfLines(lines));
        q.ExecQuery();
        q.Close();
        return id;
    }

    std::unique_ptr<sessiontest::TestConfig> config_;
};

}  // namespace gathertest
