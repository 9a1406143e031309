// The gatherers' tests share one sample list per test program: an open
// TPdmList over a list made by MakeSampleList, report definitions compiled
// into the image from small XML texts, and the SQL helpers the tests use to
// arrange rows and read back what a run left.
#pragma once

#include "platform/fb/TVxFBQuery.h"
#include "reports/engine/catalog/ReportCatalog.h"
#include "reports/engine/definitions/ReadReportDefinition.h"
#include "reports/engine/definitions/ReportImage.h"
#include "reports/engine/state/TReportExecute.h"
#include "reports/gather/run/GatherReportData.h"
#include "session/list/TPdmList.h"
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"
#include "tools/make-sample-list/SampleList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace gathertest {

class GatherListTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new VxTempFolder;
        TSampleListOptions options;
        options.ListFile = folder_->File("Gather.zcl");
        options.TemplateFile = TestProgramDir() + "/listmeta.zcb";
        options.Count = 20;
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
        entry_.AlphaReportID = "0Z";
        CurrentReport = &entry_;
        if (list_->ibtList.InTransaction())
            list_->ibtList.Rollback();
        ReportImage.fill(0);
    }
    void TearDown() override
    {
        CurrentReport = nullptr;
        if (list_->ibtList.InTransaction())
            list_->ibtList.Rollback();
    }

    // Compiles a definition with these sections into the image.
    static void Define(const std::string& sections, const std::string& id = "0Z")
    {
        const std::string file = folder_->Write(
            "qprprt" + id + ".xml",
            "<Report Name=\"Gather Test\" AlphaReportID=\"" + id +
                "\" File=\"\" Format=\"List\" CharactersPerInch=\"12\" LinesPerInch=\"6\" CharactersPerLine=\"80\" "
                "LinesPerPage=\"66\" BottomLine=\"60\" BlankLabelsPerPackage=\"0\" NumberOfLabelsAcross=\"1\" "
                "EachLableDiffernt=\"No\">\n" +
                sections + "</Report>\n");
        CompileReportDefinition(file, ReportImage);
    }

    static void Exec(const std::string& sql)
    {
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL(sql);
        q.ExecQuery();
        q.Close();
    }

    // One column of every row of a query, as texts.
    static std::vector<std::string> Column(const std::string& sql)
    {
        TVxFBQuery q(list_->dbcList, list_->ibtList);
        q.SetSQL(sql);
        std::vector<std::string> values;
        for (q.ExecQuery(); !q.Eof(); q.Next())
            values.push_back(q.Fields(0).IsNull() ? "(null)" : q.Fields(0).AsString());
        q.Close();
        return values;
    }

    // The rows the run left in ibq_RFile1: one column of each, in order.
    static std::vector<std::string> Gathered(const std::string& column)
    {
        TVxFBQuery& rows = list_->Query("ibq_RFile1");
        std::vector<std::string> values;
        for (rows.ExecQuery(); !rows.Eof(); rows.Next())
            values.push_back(rows.FieldByName(column).AsString());
        rows.Close();
        return values;
    }

    struct TRun {
        std::uint8_t Result = 0xFF;
        std::uint8_t Source = 0xFF;
    };
    TRun Gather(bool printFromArchive = false)
    {
        TReportSort state;
        state.Silent = true;
        state.NoMessages = true;
        state.PrintFromArchive = printFromArchive;
        TRun run;
        GatherReportData(state, engine_, run.Result, run.Source, true);
        return run;
    }

    static VxTempFolder* folder_;
    static TPdmList* list_;
    ReportCtrlFlds entry_;
    TReportExecute engine_;
};

inline VxTempFolder* GatherListTest::folder_ = nullptr;
inline TPdmList* GatherListTest::list_ = nullptr;

}  // namespace gathertest
