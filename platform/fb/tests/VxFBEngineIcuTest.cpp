// The program's ICU aliases: every entry point the engine asks for is found
// in the alias file it loaded (the engine takes no other), and an engine
// that starts with them sorts, compares and stores collation versions as
// the installed ICU does.
#include "testsupport/VxTempFolder.h"
#include "testsupport/VxTestDatabase.h"

#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/fb/VxFBEngine.h"

#include <gtest/gtest.h>

#include <unicode/ucol.h>
#include <unicode/uversion.h>

#include <dlfcn.h>

#include <filesystem>
#include <vector>

namespace {

const std::string kAliases = TestProgramDir() + "/icu-alias";

struct TAliasPart {
    const char* file;
    std::vector<const char*> entries;
};

// What the engine asks of each part of its ICU.
const std::vector<TAliasPart> kParts = {
    {"libicuuc.so.5",
     {"u_init", "u_setDataDirectory", "u_versionToString", "uloc_countAvailable", "uloc_getAvailable", "uset_close",
      "uset_getItem", "uset_getItemCount", "uset_open", "ucnv_open", "ucnv_close", "ucnv_fromUChars", "u_tolower",
      "u_toupper", "u_strCompare", "u_countChar32", "utf8_nextCharSafeBody", "UCNV_FROM_U_CALLBACK_STOP",
      "UCNV_TO_U_CALLBACK_STOP", "ucnv_fromUnicode", "ucnv_toUnicode", "ucnv_getInvalidChars", "ucnv_getMaxCharSize",
      "ucnv_getMinCharSize", "ucnv_setFromUCallBack", "ucnv_setToUCallBack"}},
    {"libicui18n.so.5",
     {"ucol_close", "ucol_getContractionsAndExpansions", "ucol_getSortKey", "ucol_open", "ucol_setAttribute",
      "ucol_strcoll", "ucol_getVersion", "utrans_open", "utrans_close", "utrans_transUChars"}},
};

std::string InstalledCollationVersion()
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    UVersionInfo version;
    ucol_getVersion(collator, version);
    ucol_close(collator);
    char text[U_MAX_VERSION_STRING_LENGTH];
    u_versionToString(version, text);
    return text;
}

std::string One(TVxFBQuery& q, const std::string& sql)
{
    q.SetSQL(sql);
    q.ExecQuery();
    const std::string value = q.Fields(0).AsString();
    q.Close();
    return value;
}

}  // namespace

TEST(EngineIcuAliases, EveryEntryPointTheEngineAsksForComesFromTheAliasItLoaded)
{
    ASSERT_TRUE(LoadEngineIcuAliases(kAliases));
    for (const TAliasPart& part : kParts) {
        // The engine asks by the bare file name; the loaded alias answers.
        void* module = ::dlopen(part.file, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr) << part.file;
        for (const char* entry : part.entries) {
            const std::string symbol = std::string(entry) + "_5";
            void* address = ::dlsym(module, symbol.c_str());
            ASSERT_NE(address, nullptr) << symbol;
            Dl_info info {};
            ASSERT_NE(::dladdr(address, &info), 0) << symbol;
            EXPECT_EQ(std::filesystem::path(info.dli_fname).filename(), part.file) << symbol;
        }
        ::dlclose(module);
    }
}

TEST(EngineIcuAliases, AnEngineStartedWithThemCollatesAsTheInstalledIcu)
{
    ASSERT_TRUE(LoadEngineIcuAliases(kAliases));
    VxTempFolder tmp;
    auto db = CreateTestDatabase(tmp.File("icu.fdb"));
    ExecTestSql(*db, "create table T (S varchar(10) character set UTF8 collate UNICODE_CI_AI)");
    ExecTestSql(*db, "create collation VX_NUMERIC for UTF8 from UNICODE 'NUMERIC-SORT=1'");
    ExecTestSql(*db, "insert into T values (_UTF8 '\xC3\x81" "bc')");
    ExecTestSql(*db, "insert into T values ('ABC')");
    ExecTestSql(*db, "insert into T values ('abd')");

    TVxFBTransaction tr(*db);
    TVxFBQuery q(*db, tr);
    EXPECT_EQ(One(q, "select count(*) from T where S = 'abc'"), "2");
    // The attachment's character set is Latin-1: the engine converts through ICU.
    EXPECT_EQ(One(q, "select list(S, ',') from (select S from T order by S collate UNICODE)"), "ABC,\xC1" "bc,abd");
    EXPECT_EQ(One(q, "select upper(_UTF8 '\xC3\xA1" "b') from RDB$DATABASE"), "\xC1" "B");
    EXPECT_EQ(One(q, "select min(X) from (select _UTF8 'a10' collate VX_NUMERIC as X from RDB$DATABASE "
                     "union all select _UTF8 'a9' collate VX_NUMERIC from RDB$DATABASE)"),
              "a9");
    EXPECT_EQ(One(q, "select trim(RDB$SPECIFIC_ATTRIBUTES) from RDB$COLLATIONS where RDB$COLLATION_NAME = 'VX_NUMERIC'"),
              "COLL-VERSION=" + InstalledCollationVersion() + ";NUMERIC-SORT=1");
}
