// One sample list per test program, open as the list of the process
// (dmList), with the SQL helpers the record tests use to arrange rows.
#pragma once

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/state/TReportExecute.h"
#include "session/list/TPdmList.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace reporttest {

class ReportListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new VxTempFolder;
        TSampleListOptions options;
        options.ListFile = folder_->File("Records.zcl");
        options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options.Count = 6;
        MakeSampleList(options);
        list_ = new TPdmList;
        list_->OpenList(options.ListFile);
    }
    static void TearDownTestSuite()
    {
        delete list_;
        list_ = nullptr;
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override
    {
        ReportExecute = TReportExecute();
        ReportExecute.Quiet = true;
        entry_.AlphaReportID = "3A";
        CurrentReport = &entry_;
        if (list_->ibtList.InTransaction())
            list_->ibtList.Rollback();
    }
    void TearDown() override
    {
        CurrentReport = nullptr;
        for (const char* name : {"ridsRates", "ridsAddress", "ridsMssg", "ridsMemos"})
            if (list_->DataSet(name).Active())
                list_->DataSet(name).Close();
        if (list_->ibtList.InTransaction())
            list_->ibtList.Rollback();
    }

    static void Exec(const std::string& sql)
    {
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }

    // An open query on its first row.
    static std::unique_ptr<TVxFBQuery> Row(const std::string& sql)
    {
        auto q = std::make_unique<TVxFBQuery>(list_->dbcList, list_->ibtList);
        q->SetSQL(sql);
        q->ExecQuery();
        return q;
    }

    static VxTempFolder* folder_;
    static TPdmList* list_;
    ReportCtrlFlds entry_;
};

inline VxTempFolder* ReportListTest::folder_ = nullptr;
inline TPdmList* ReportListTest::list_ = nullptr;

}  // namespace reporttest
