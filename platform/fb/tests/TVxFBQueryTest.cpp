// Statements on an embedded database in a temporary folder: typed values
// round-trip exactly, failures carry the engine's message, transactions on
// one attachment see each other's commits.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/EVxFBError.h"
#include "platform/fb/TVxFBDataSet.h"
#include "platform/fb/TVxFBEventAlerter.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <string_view>
#include <vector>
#include <mutex>

namespace {

int Count(TVxFBQuery& q, const std::string& sql)
{
    q.SetSQL(sql);
    q.ExecQuery();
    const int n = q.Fields(0).AsInteger();
    q.Close();
    return n;
}

class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = CreateTestDatabase(tmp.File("query.fdb"));
        ExecTestSql(*db,
             "create table T (ID integer not null primary key, NAME varchar(20), CODE char(4), S smallint, "
             "I integer, B bigint, AMOUNT numeric(18,4), TAX numeric(18,5), D double precision, DUE date, "
             "STAMP timestamp, NOTE blob sub_type text, DATA blob sub_type binary)");
    }

    VxTempFolder tmp;
    std::unique_ptr<TVxFBDatabase> db;
};

}  // namespace

TEST_F(QueryTest, EveryColumnTypeRoundTripsExactly)
{
    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>(i * 7 % 256);
    std::string longText(100000, 'x');
    longText += "\xE9\xFC end";
    const TDateTime stamp = EncodeDateTime(2024, 2, 29, 13, 33, 33, 500);

    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("insert into T values (:ID, :NAME, :CODE, :S, :I, :B, :AMOUNT, :TAX, :D, :DUE, :STAMP, :NOTE, :DATA)");
    q.ParamByName("ID").SetAsInteger(1);
    q.ParamByName("NAME").SetAsString("Caf\xE9 M\xFCller");
    q.ParamByName("CODE").SetAsString("AB");
    q.ParamByName("S").SetAsInteger(-32768);
    q.ParamByName("I").SetAsInteger(2147483647);
    q.ParamByName("B").SetAsInt64(9007199254740993LL);
    q.ParamByName("AMOUNT").SetAsCurrency(Currency::FromString("1234567.8901"));
    q.ParamByName("TAX").SetValue(TVxFBValue::FromDecimal(712345, 5));
    q.ParamByName("D").SetAsDouble(0.1);
    q.ParamByName("DUE").SetAsDate(EncodeDate(1899, 12, 29));
    q.ParamByName("STAMP").SetAsDateTime(stamp);
    q.ParamByName("NOTE").SetAsString(longText);
    q.ParamByName("DATA").SetAsBlob(binary);
    q.ExecQuery();
    EXPECT_EQ(q.RowsAffected(), 1);
    q.SetSQL("insert into T (ID) values (:ID)");
    q.ParamByName("ID").SetAsInteger(2);
    q.ExecQuery();
    tr.Commit();

    q.SetSQL("select * from T order by ID");
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("name").AsString(), "Caf\xE9 M\xFCller");
    EXPECT_EQ(q.FieldByName("CODE").AsString(), "AB");  // CHAR padding dropped
    EXPECT_EQ(q.FieldByName("S").AsInteger(), -32768);
    EXPECT_EQ(q.FieldByName("I").AsInteger(), 2147483647);
    EXPECT_EQ(q.FieldByName("B").AsInt64(), 9007199254740993LL);
    EXPECT_EQ(q.FieldByName("AMOUNT").AsCurrency(), Currency::FromString("1234567.8901"));
    EXPECT_EQ(q.FieldByName("AMOUNT").AsString(), "1234567.8901");
    EXPECT_EQ(q.FieldByName("TAX").AsString(), "7.12345");
    EXPECT_EQ(q.FieldByName("D").AsDouble(), 0.1);
    EXPECT_EQ(q.FieldByName("DUE").AsDateTime(), EncodeDate(1899, 12, 29));
    EXPECT_EQ(q.FieldByName("STAMP").AsDateTime(), stamp);
    EXPECT_EQ(q.FieldByName("NOTE").AsString(), longText);
    EXPECT_EQ(q.FieldByName("DATA").AsBlob(), binary);
    q.Next();
    ASSERT_FALSE(q.Eof());
    for (const char* column : {"NAME", "S", "AMOUNT", "DUE", "STAMP", "NOTE", "DATA"}) {
        EXPECT_TRUE(q.FieldByName(column).IsNull()) << column;
    }
    EXPECT_EQ(q.FieldByName("AMOUNT").AsCurrency(), Currency());
    q.Next();
    EXPECT_TRUE(q.Eof());
}

TEST_F(QueryTest, BlobsWrittenAndReadPieceByPieceKeepEveryByte)
{
    // Pieces of every size, some far over a segment, a binary byte range
    // and an empty piece among them.
    std::string whole;
    std::vector<std::string> pieces;
    for (std::size_t size : {0u, 1u, 100u, 32767u, 32768u, 32769u, 70000u, 5u}) {
        std::string piece;
        for (std::size_t i = 0; i < size; ++i) piece += static_cast<char>((i * 13 + size) % 256);
        pieces.push_back(piece);
        whole += piece;
    }
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    const std::uint64_t blob = q.WriteBlobPieces([&](const std::function<void(std::string_view)>& put) {
        for (const std::string& piece : pieces) put(piece);
    });
    q.SetSQL("insert into T (ID, DATA) values (1, :DATA)");
    q.ParamByName("DATA").SetValue(TVxFBValue::FromBlobId(blob));
    q.ExecQuery();
    q.SetSQL("insert into T (ID) values (2)");
    q.ExecQuery();
    tr.Commit();

    q.SetSQL("select DATA from T order by ID");
    q.ExecQuery();
    std::string read;
    int calls = 0;
    q.ReadBlobPieces(0, [&](std::string_view piece) {
        read.append(piece);
        ++calls;
    });
    EXPECT_EQ(read, whole);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(q.Fields(0).AsBlob(), whole);
    // Once read whole, the value is handed over as it is kept.
    std::string again;
    q.ReadBlobPieces(0, [&](std::string_view piece) { again.append(piece); });
    EXPECT_EQ(again, whole);
    q.Next();
    calls = 0;
    q.ReadBlobPieces(0, [&](std::string_view) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST_F(QueryTest, ParametersAreBoundNeverSpliced)
{
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    const std::string hostile = "x'); delete from T; --";
    q.SetSQL("insert into T (ID, NAME) values (1, :NAME)");
    q.ParamByName("NAME").SetAsString(hostile.substr(0, 20));
    q.ExecQuery();
    q.SetSQL("select NAME from T where NAME = :NAME or ID = :ID");
    q.ParamByName("NAME").SetAsString(hostile.substr(0, 20));
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsString(), hostile.substr(0, 20));
    EXPECT_THROW(q.ParamByName("MISSING"), EVxException);
    tr.Rollback();
}

TEST_F(QueryTest, FailingStatementRaisesEngineMessageAndTransactionCanRollBack)
{
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("insert into T (ID, NAME) values (:ID, 'first')");
    q.ParamByName("ID").SetAsInteger(7);
    q.ExecQuery();
    try {
        q.ExecQuery();
        FAIL() << "a duplicate key must fail";
    } catch (const EVxFBError& e) {
        EXPECT_EQ(e.SQLCode(), -803);
        EXPECT_NE(std::string(e.what()).find("violation of PRIMARY or UNIQUE KEY"), std::string::npos) << e.what();
        EXPECT_EQ(e.SQLState(), "23000");
    }
    EXPECT_TRUE(tr.InTransaction());
    TVxFBQuery bad(*db, tr);
    bad.SetSQL("selec nothing");
    EXPECT_THROW(bad.ExecQuery(), EVxFBError);
    tr.Rollback();

    TVxFBTransaction check(*db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery c(*db, check);
    EXPECT_EQ(Count(c, "select count(*) from T"), 0);
}

TEST_F(QueryTest, TwoTransactionsOnOneAttachmentSeeCommittedChanges)
{
    TVxFBTransaction writer(*db);
    TVxFBTransaction reader(*db, TVxFBTransaction::Mode::ReadOnly);
    TVxFBQuery w(*db, writer);
    TVxFBQuery r(*db, reader);
    reader.StartTransaction();
    w.SetSQL("insert into T (ID) values (1)");
    w.ExecQuery();
    EXPECT_EQ(Count(r, "select count(*) from T"), 0);
    writer.CommitRetaining();
    EXPECT_EQ(Count(r, "select count(*) from T"), 1);  // same reader transaction, read committed

    // No waiting on locks: a second writer of the same row fails at once.
    TVxFBTransaction other(*db);
    TVxFBQuery o(*db, other);
    w.SetSQL("update T set NAME = 'a' where ID = 1");
    w.ExecQuery();
    o.SetSQL("update T set NAME = 'b' where ID = 1");
    EXPECT_THROW(o.ExecQuery(), EVxFBError);
    other.Rollback();
    writer.Commit();

    // A read-only transaction refuses to write.
    r.SetSQL("delete from T");
    EXPECT_THROW(r.ExecQuery(), EVxFBError);
}

TEST_F(QueryTest, ProcedureOutputsAndRowCounts)
{
    ExecTestSql(*db, "create procedure ADD_UP (A integer, B numeric(18,4)) returns (TOTAL numeric(18,4)) as "
              "begin TOTAL = :A + :B; end");
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("execute procedure ADD_UP(:A, :B)");
    q.ParamByName("A").SetAsInteger(2);
    q.ParamByName("B").SetAsCurrency(Currency::FromString("0.0001"));
    q.ExecQuery();
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.FieldByName("TOTAL").AsString(), "2.0001");

    q.SetSQL("insert into T (ID, I) select ID, 0 from (select 1 ID from rdb$database union select 2 from "
             "rdb$database union select 3 from rdb$database)");
    q.ExecQuery();
    q.SetSQL("update T set I = I + 1 where ID >= :LOW");
    q.ParamByName("LOW").SetAsInteger(2);
    q.ExecQuery();
    EXPECT_EQ(q.RowsAffected(), 2);
    tr.Commit();
}

TEST_F(QueryTest, GeneratorsCountOnAndNamesAreChecked)
{
    ExecTestSql(*db, "create generator GEN_T_ID");
    const std::int64_t first = db->Gen_Id("GEN_T_ID");
    EXPECT_EQ(db->Gen_Id("gen_t_id"), first + 1);
    EXPECT_EQ(db->Gen_Id("GEN_T_ID", 10), first + 11);
    EXPECT_THROW(db->Gen_Id("GEN_T_ID\", 1) from T; --"), EVxException);
    EXPECT_THROW(db->Gen_Id("NO_SUCH_GEN"), EVxFBError);
}

TEST_F(QueryTest, FieldsAreFoundByNameIgnoringCaseAndFollowTheStatementText)
{
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("select ID, NAME, I as ID, CODE as \"Mixed\" from T");
    q.Prepare();
    const struct {
        const char* name;
        int index;
    } cases[] = {{"ID", 0}, {"id", 0}, {"Name", 1}, {"MIXED", 3}, {"mixed", 3}, {"NAMES", -1}, {"", -1}};
    for (const auto& c : cases) EXPECT_EQ(q.FieldIndex(c.name), c.index) << c.name;
    EXPECT_THROW(q.FieldByName("NO_SUCH"), EVxException);

    // Another text: the earlier statement's names are gone.
    q.SetSQL("select CODE, ID from T");
    q.Prepare();
    EXPECT_EQ(q.FieldIndex("code"), 0);
    EXPECT_EQ(q.FieldIndex("ID"), 1);
    EXPECT_EQ(q.FieldIndex("NAME"), -1);
    q.Unprepare();
    EXPECT_EQ(q.FieldIndex("CODE"), -1);
}

// A reader that keeps its rows can go back to any of them and on again,
// from memory, and reads them as a plain reader did: rows deleted meanwhile
// are still read, and the reader stands where it stood before it began.
TEST_F(QueryTest, KeptRowsLetAReaderGoBackAndOnFromMemory)
{
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    for (int id = 1; id <= 5; ++id) {
        q.SetSQL("insert into T (ID, NAME, CODE, AMOUNT, DUE, NOTE) values (:ID, :NAME, :CODE, :AMOUNT, :DUE, :NOTE)");
        q.ParamByName("ID").SetAsInteger(id);
        q.ParamByName("NAME").SetAsString(id == 2 ? "" : "n" + std::to_string(id));
        q.ParamByName("CODE").SetAsString(id == 3 ? "" : std::string(static_cast<std::size_t>(id % 4 + 1), 'c'));
        q.ParamByName("AMOUNT").SetValue(id == 4 ? TVxFBValue() : TVxFBValue::FromDecimal(id * 12345, 4));
        q.ParamByName("DUE").SetValue(TVxFBValue::FromDate(EncodeDate(2024, 1, id)));
        q.ParamByName("NOTE").SetAsString(std::string(static_cast<std::size_t>(id * 10), 'x'));
        q.ExecQuery();
    }
    TVxFBQuery reader(*db, tr);
    reader.SetSQL("select * from T where ID > :LOW order by ID");
    reader.ParamByName("LOW").SetAsInteger(0);
    std::vector<std::vector<std::string>> plain;
    auto texts = [&reader] {
        std::vector<std::string> row;
        for (int i = 0; i < reader.FieldCount(); ++i)
            row.push_back(reader.Fields(i).IsNull() ? "<null>" : reader.Fields(i).AsString());
        return row;
    };
    for (reader.ExecQuery(); !reader.Eof(); reader.Next()) plain.push_back(texts());

    reader.ExecQuery();
    reader.Next();
    reader.Next();
    reader.KeepRows();
    EXPECT_EQ(reader.KeptRowCount(), 3);
    EXPECT_EQ(reader.FieldByName("ID").AsInteger(), 3);
    EXPECT_TRUE(reader.KeepNextRow());
    EXPECT_TRUE(reader.KeepNextRow());
    EXPECT_FALSE(reader.KeepNextRow());
    EXPECT_EQ(texts(), plain[2]) << "reading ahead leaves the reader where it was";
    EXPECT_EQ(reader.KeptValue(4, reader.FieldIndex("CODE")).AsString(), "cc");
    EXPECT_TRUE(reader.KeptValue(3, reader.FieldIndex("AMOUNT")).IsNull());

    q.SetSQL("delete from T");
    q.ExecQuery();
    reader.MoveToKeptRow(1);
    std::vector<std::vector<std::string>> walked;
    for (; !reader.Eof(); reader.Next()) walked.push_back(texts());
    EXPECT_EQ(walked, std::vector<std::vector<std::string>>(plain.begin() + 1, plain.end()));
    EXPECT_EQ(reader.FieldByName("ID").AsInteger(), 5) << "past the end the last row stays readable";

    // Running the statement again reads the table as it is now.
    reader.ExecQuery();
    EXPECT_FALSE(reader.KeepsRows());
    EXPECT_TRUE(reader.Eof());
}

// Keeping begins where the reader stands: on a row, past the end, or on a
// result not read yet; it outlasts the transaction's cursor.
TEST_F(QueryTest, KeepingRowsKeepsTheReadersPlace)
{
    for (const char* id : {"1", "2", "3"}) ExecTestSql(*db, std::string("insert into T (ID) values (") + id + ")");
    TVxFBTransaction tr(*db);
    TVxFBQuery reader(*db, tr);
    reader.SetSQL("select ID from T order by ID");
    reader.ExecQuery();
    while (!reader.Eof()) reader.Next();
    reader.KeepRows();
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.KeptRowCount(), 3);
    EXPECT_EQ(reader.FieldByName("ID").AsInteger(), 3);

    reader.ExecQuery();
    reader.KeepRows();
    EXPECT_EQ(reader.KeptRowCount(), 1);
    EXPECT_EQ(reader.FieldByName("ID").AsInteger(), 1);

    reader.SetSQL("select ID from T order by ID desc");
    reader.Prepare();
    reader.KeepRows();
    EXPECT_FALSE(reader.Eof());
    EXPECT_EQ(reader.FieldByName("ID").AsInteger(), 3);

    reader.SetSQL("update T set I = 1");
    EXPECT_THROW(reader.KeepRows(), EVxException);

    // A commit closes the cursor: the rows not read yet are kept first.
    reader.SetSQL("select ID from T order by ID");
    reader.ExecQuery();
    reader.KeepRows();
    tr.Commit();
    std::vector<int> ids;
    for (; !reader.Eof(); reader.Next()) ids.push_back(reader.FieldByName("ID").AsInteger());
    EXPECT_EQ(ids, (std::vector<int> {1, 2, 3}));
}

TEST_F(QueryTest, EmbeddedNeedsNoPasswordAndMissingFilesFailWithTheEngineText)
{
    db->Disconnect();
    TVxFBDatabase again;
    again.DatabaseName = tmp.File("query.fdb");
    again.Login = {"SYSDBA", "not the password"};
    ASSERT_NO_THROW(again.Connect());
    EXPECT_EQ(again.AttachmentCount(), 1);
    again.Disconnect();

    TVxFBDatabase missing;
    missing.DatabaseName = tmp.File("none.zcl");
    try {
        missing.Connect();
        FAIL() << "a missing database must fail";
    } catch (const EVxFBError& e) {
        EXPECT_NE(std::string(e.what()).find("none.zcl"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(missing.Connected());
}

TEST_F(QueryTest, DisconnectRollsBackWhatWasNotCommitted)
{
    {
        TVxFBTransaction tr(*db);
        TVxFBQuery q(*db, tr);
        q.SetSQL("insert into T (ID) values (1)");
        q.ExecQuery();
        db->Disconnect();
        EXPECT_FALSE(tr.InTransaction());
    }
    db->Connect();
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    EXPECT_EQ(Count(q, "select count(*) from T"), 0);
}

// One data module's transaction on another's connection, the connection's
// module freed first.
TEST_F(QueryTest, ADatabaseThatGoesFirstLetsGoOfWhatWasMadeOnIt)
{
    const std::string file = db->DatabaseName;
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    TVxFBDataSet ds(*db, tr);
    ds.SelectSQL = "select ID from T";
    q.SetSQL("insert into T (ID) values (1)");
    q.ExecQuery();
    ds.Open();
    db.reset();

    EXPECT_FALSE(tr.InTransaction());
    for (const auto& use : std::vector<std::function<void()>> {[&] { tr.StartTransaction(); }, [&] { q.ExecQuery(); },
                                                                [&] { ds.Database(); }}) {
        try {
            use();
            ADD_FAILURE() << "used a database that is gone";
        } catch (const EVxException& e) {
            EXPECT_STREQ(e.what(), "Database not connected");
        }
    }
    TVxFBDatabase again;
    again.DatabaseName = file;
    again.Connect();
    TVxFBTransaction read(again);
    TVxFBQuery count(again, read);
    EXPECT_EQ(Count(count, "select count(*) from T"), 0);
}

TEST(QueryDialect1, MoneyAndDatesOnADialectOneDatabase)
{
    VxTempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("system.fdb"), 1);
    ExecTestSql(*db, "create table S (ID integer, AMOUNT numeric(15,2), WHEN_DONE date, NAME varchar(10))");
    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    q.SetSQL("insert into S values (:ID, :AMOUNT, :WHEN_DONE, :NAME)");
    q.ParamByName("ID").SetAsInteger(1);
    q.ParamByName("AMOUNT").SetAsCurrency(Currency::FromString("12.34"));
    q.ParamByName("WHEN_DONE").SetAsDateTime(EncodeDateTime(2023, 7, 4, 8, 30, 0, 0));
    q.ParamByName("NAME").SetAsString("ok");
    q.ExecQuery();
    q.SetSQL("select * from S");
    q.ExecQuery();
    EXPECT_EQ(q.FieldByName("AMOUNT").AsCurrency(), Currency::FromString("12.34"));
    EXPECT_EQ(q.FieldByName("WHEN_DONE").AsDateTime(), EncodeDateTime(2023, 7, 4, 8, 30, 0, 0));
    tr.Commit();
}

TEST(EventAlerter, ReportsEventsPostedByAnotherAttachment)
{
    VxTempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("events.fdb"));
    TVxFBDatabase poster;
    poster.DatabaseName = tmp.File("events.fdb");
    poster.Connect();

    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::pair<std::string, int>> seen;
    TVxFBEventAlerter alerter(*db);
    alerter.Events = {"test_event", "other_event"};
    alerter.OnEventAlert = [&](const std::string& name, int count) {
        std::lock_guard lock(mutex);
        seen.emplace_back(name, count);
        arrived.notify_all();
    };
    alerter.RegisterEvents();

    TVxFBTransaction tr(poster);
    TVxFBQuery q(poster, tr);
    q.SetSQL("execute block as begin post_event 'test_event'; post_event 'test_event'; end");
    q.ExecQuery();
    tr.Commit();

    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !seen.empty(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, "test_event");
    EXPECT_EQ(seen[0].second, 2);
    lock.unlock();
    alerter.UnRegisterEvents();
    EXPECT_FALSE(alerter.Registered());
}
