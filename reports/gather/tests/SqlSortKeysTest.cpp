// The sort keys the database makes in one statement are the keys the rows
// give one by one: every sort field of the subscribers and of the payments
// is keyed both ways over rows with nulls, blanks, long, short and negative
// values; a field whose rule SQL cannot state gives no expression.
#include "GatherTestList.h"

#include "reports/gather/keys/SortKeys.h"
#include "reports/gather/keys/SqlSortKeys.h"

#include <map>

namespace {

using gathertest::GatherListTest;

class SqlSortKeysTest : public GatherListTest {
protected:
    // Each row's key by its ID column, made row by row.
    static std::map<std::string, std::string> RowKeys(const std::string& body, const std::string& id,
                                                      const TSortCodes& codes, char recordType)
    {
        TVxFBQuery rows(list_->dbcList, list_->ibtList);
        rows.SetSQL("Select * \n" + body);
        std::map<std::string, std::string> keys;
        for (rows.ExecQuery(); !rows.Eof(); rows.Next())
            keys[rows.FieldByName(id).AsString()] = BuildSortKey(rows, codes, recordType, body.substr(0, body.find('\n')));
        return keys;
    }
    // The same keys made by the database; nothing when it cannot.
    static std::map<std::string, std::string> DatabaseKeys(const std::string& body, const std::string& id,
                                                           const TSortCodes& codes, char recordType)
    {
        TVxFBQuery walk(list_->dbcList, list_->ibtList);
        walk.SetSQL("Select * \n" + body);
        walk.Prepare();
        const TSqlSortKey key = SqlSortKey(codes, recordType, body.substr(0, body.find('\n')), walk);
        std::map<std::string, std::string> keys;
        if (key.Expression.empty())
            return keys;
        TVxFBQuery rows(list_->dbcList, list_->ibtList);
        rows.SetSQL("select " + WalkColumn(walk, id) + ", " + key.Expression + "\n" + StatementBody(walk));
        for (rows.ExecQuery(); !rows.Eof(); rows.Next()) {
            const std::string text = rows.Fields(1).AsString();
            EXPECT_LE(text.size(), key.MaxLength);
            keys[rows.Fields(0).AsString()] = text;
        }
        return keys;
    }
    static TSortCodes Codes(std::initializer_list<const char*> names)
    {
        TSortCodes codes {};
        std::size_t i = 0;
        for (const char* name : names)
            codes[i++] = FindReportSymbolCode(name);
        return codes;
    }
};

TEST_F(SqlSortKeysTest, KeysOfTheDatabaseAreTheKeysOfTheRows)
{
    Exec("update TBL_ADDRESS set ZIP = null, CARRT = null, CARRT_SEQ = null, PHONE = null, STOP_FLAG = null, "
         "RENEWAL_DATE = null, NAME_FIRST = null, COUNTY_CODE = null where ADDRESS_ID = 1");
    Exec("update TBL_ADDRESS set ZIP = '123', CARRT = '', CARRT_SEQ = -7, PHONE = '5551234', STOP_FLAG = '', "
         "RENEWAL_DATE = '2024-02-29', NAME_FIRST = 'Bartholomew-Alexande', COUNTY_CODE = 12345 where ADDRESS_ID = 2");
    Exec("update TBL_ADDRESS set ZIP = '12345-6789', CARRT = 'C001 ', CARRT_SEQ = 1234567890, "
         "PHONE = '8005551234', STOP_FLAG = 'T', NAME_FIRST = ' Ann ' where ADDRESS_ID = 3");
    Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT, PAYMENT_CODE_ID, TRANSACTION_DATE) values (2, 10, null, null)");
    Exec("insert into TBL_PAYMENT (ADDRESS_ID, AMOUNT, PAYMENT_CODE_ID, TRANSACTION_DATE) values (3, -4.5, 12, "
         "'2026-07-01')");
    const std::string subscribers = "From TBL_ADDRESS \n";
    const std::string payments = "From TBL_PAYMENT JOIN TBL_ADDRESS ON TBL_PAYMENT.ADDRESS_ID = TBL_ADDRESS.ADDRESS_ID\n";
    int stated = 0;
    for (int position = 1; position <= kReportSymbolCount; ++position) {
        const ReportSymbol& symbol = ReportSymbolAt(position);
        const std::string name = symbol.Name;
        const bool address = symbol.Kind == 7, payment = name.rfind("Axfp", 0) == 0 || name == "Axf4";
        if (!symbol.Sortable || (!address && !payment))
            continue;
        SCOPED_TRACE(name);
        const std::string& body = address ? subscribers : payments;
        const std::string id = address ? "ADDRESS_ID" : "PAYMENT_ID";
        const char recordType = address ? '0' : '2';
        const TSortCodes codes = Codes({name.c_str(), "Af9"});
        const auto database = DatabaseKeys(body, id, codes, recordType);
        if (database.empty())
            continue;
        ++stated;
        EXPECT_EQ(database, RowKeys(body, id, codes, recordType));
    }
    EXPECT_GT(stated, 40);
    // Names, address lines, amounts and the billing ZIP Code are made row by row.
    for (const char* name : {"Af3", "Af5", "Af54", "Axfp6"})
        EXPECT_TRUE(DatabaseKeys(payments, "PAYMENT_ID", Codes({name}), '2').empty()) << name;
}

}  // namespace
