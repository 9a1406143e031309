// The embedded interpreter, the exchange variable, late-bound references and
// the conversions of the bridge, against Debian's CPython.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/python/VxPython.h"

namespace fs = std::filesystem;

namespace {

// The process id keeps test runs going on at the same time apart, while repeated calls within one
// run give the same path.
fs::path ModuleFolder() { return fs::temp_directory_path() / ("vxpy-test-" + std::to_string(::getpid())); }

// Removes the module folder when the tests end.
class ModuleFolderCleanup : public ::testing::Environment {
public:
    void TearDown() override
    {
        // The error_code overload does not throw, so a folder that is already gone or cannot be
        // removed does not disturb the end of the run.
        std::error_code ignored;
        fs::remove_all(ModuleFolder(), ignored);
    }
};

// The initialiser registers the environment before main runs the tests. GoogleTest takes ownership
// of the object, so it must not be deleted here.
const auto* cleanup = ::testing::AddGlobalTestEnvironment(new ModuleFolderCleanup);

// One module folder per test run, holding a small module of our own.
TVxPythonEngine& Engine()
{
    // The static initialiser runs once, on the first call, so every test shares the same engine
    // and module folder whichever test runs first.
    static TVxPythonEngine* engine = [] {
        const fs::path dir = ModuleFolder();
        fs::create_directories(dir);
        // The stream is a temporary, closed at the end of this statement, so the module is
        // completely written before Python can import it.
        std::ofstream(dir / "vxpytestmod.py") << "class Counter:\n"
                                                 "    def __init__(self):\n"
                                                 "        self.n = 0\n"
                                                 "    def add(self, k):\n"
                                                 "        self.n += k\n"
                                                 "        return self.n\n"
                                                 "def kinds(*args):\n"
                                                 "    return ','.join(type(a).__name__ for a in args)\n";
        return &TVxPythonEngine::Start(dir.string());
    }();
    return *engine;
}

}  // namespace

TEST(VxPythonEngine, RunsDebiansInterpreterWithOurFoldersFirst)
{
    TVxPythonEngine& engine = Engine();
    EXPECT_EQ(&engine, TVxPythonEngine::Current());
    TVxPythonVar var(engine);
    ExecPythonScript("import sys, logging, xml.etree.ElementTree", engine);
    EXPECT_EQ(ExecPythonExpression("sys.prefix", var, engine).ToString(), TVxPythonEngine::PythonHome());
    // The comparison runs inside Python, and its bool result arrives as the text "True".
    EXPECT_EQ(ExecPythonExpression("sys.version_info[:2] == (3, 11)", var, engine).ToString(), "True");
    const auto path = engine.ModulePath();
    ASSERT_FALSE(path.empty());
    // This has to be checked before the second Start below, which moves other folders to the
    // front.
    EXPECT_NE(path.front().find("vxpy-test-"), std::string::npos);

    // A second start keeps the one interpreter and puts its folders in front.
    TVxPythonEngine& again = TVxPythonEngine::Start(std::string("/nonexistent-a:/nonexistent-b;/nonexistent-c"));
    EXPECT_EQ(&again, &engine);
    const auto path2 = engine.ModulePath();
    // Three new folders plus at least the one already there. The text mixes ':' and ';', so the
    // next checks cover both separators, and they show that a folder need not exist to be listed.
    ASSERT_GE(path2.size(), 4u);
    EXPECT_EQ(path2[0], "/nonexistent-a");
    EXPECT_EQ(path2[1], "/nonexistent-b");
    EXPECT_EQ(path2[2], "/nonexistent-c");
    // The earlier folder may move back but must stay on the path, or vxpytestmod could no longer
    // be imported for the first time.
    EXPECT_NE(std::find(path2.begin(), path2.end(), path.front()), path2.end());
}

TEST(VxPythonEngine, ScriptRunsSeveralLinesAndReportsPythonErrors)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    // The text mixes all three line endings, CR LF, a lone CR and LF; each must end a Python line.
    // The names stay in __main__, so the later expressions can use f, a and b.
    ExecPythonScript("a = 2\r\nb = 3\rdef f():\n    return a * b\n", engine);
    EXPECT_EQ(ExecPythonExpression("f()", var, engine).ToString(), "6");

    try {
        ExecPythonScript("1 / 0", engine);
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        EXPECT_STREQ(e.what(), "ZeroDivisionError: division by zero");
    }
    try {
        ExecPythonScript("import no_such_module_here", engine);
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        // The message carries the exact class raised, here the subclass ModuleNotFoundError and
        // not ImportError.
        EXPECT_STREQ(e.what(), "ModuleNotFoundError: No module named 'no_such_module_here'");
    }
    // The interpreter is usable after an error.
    EXPECT_EQ(ExecPythonExpression("a + b", var, engine).ToString(), "5");
}

TEST(VxPythonEngine, ExchangeVariableHandsObjectsThatStayAlive)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    EXPECT_EQ(var.VarName(), "varname1");
    ExecPythonScript("import vxpytestmod", engine);
    TVxPyObject counter = ExecPythonExpression("vxpytestmod.Counter()", var, engine);
    ASSERT_TRUE(counter.Assigned());

    // Python forgets the object: the reference keeps it alive.
    ExecPythonScript("varname1.Value = None\nimport gc\ngc.collect()", engine);
    // With Value set to None, the exchange variable no longer refers to the counter, so the calls
    // below succeed only through the reference held in C++.
    EXPECT_TRUE(ReadPythonVarObject(var, engine).IsNone());
    // The count starts at 0, so adding 5 gives 5 and adding -2 gives 3: both calls reach the same
    // Python object.
    EXPECT_EQ(counter.Call("add", {TVxVariant(std::int32_t(5))}).AsInt32(), 5);
    EXPECT_EQ(counter.Call("add", {TVxVariant(std::int32_t(-2))}).AsInt32(), 3);
    // n is a plain attribute and not a method, so this covers the reading side of CallOrGet.
    EXPECT_EQ(counter.CallOrGet("n").AsInt32(), 3);

    try {
        counter.Call("no_such_method");
        FAIL() << "no exception";
    } catch (const EPythonError& e) {
        // Only the class name is looked for, because the rest of the message is Python's own
        // wording.
        EXPECT_NE(std::string(e.what()).find("AttributeError"), std::string::npos);
    }
}

TEST(VxPythonBridge, ArgumentsReachPythonAsTheirTypes)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    // The expression becomes the right side of an assignment, where an import statement cannot
    // stand; __import__ is a call and can.
    TVxPyObject module = ExecPythonExpression("__import__('vxpytestmod')", var, engine);
    // Empty and null both arrive as None, and 16-bit and 64-bit integers both as int. The date has
    // no time of day but still arrives as a datetime.
    const TVxVariant answer = module.Call("kinds", {TVxVariant(), TVxVariant::Null(), TVxVariant(true),
                                                    TVxVariant(std::int16_t(7)), TVxVariant(std::int64_t(1) << 40),
                                                    TVxVariant(2.5), TVxVariant(Currency::FromString("1.25")),
                                                    TVxVariant::FromDate(EncodeDate(2024, 3, 5)),
                                                    TVxVariant("text")});
    EXPECT_EQ(answer.AsString(), "NoneType,NoneType,bool,int,int,float,Decimal,datetime,str");
}

TEST(VxPythonBridge, AnswersComeBackAsVariants)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    // The doubled backslash leaves the \xe9 escape for Python to read, so the script text itself
    // stays plain ASCII.
    TVxPyObject values = ExecPythonExpression(
        "__import__('types').SimpleNamespace(none=None, yes=True, small=42, big=2**40, huge=2**80, real=0.5,"
        " text='caf\\xe9', day=__import__('datetime').datetime(2024, 3, 5, 14, 7, 9, 250000),"
        " money=__import__('decimal').Decimal('12.34'), obj=object())",
        var, engine);
    struct Case { const char* name; TVarType type; const char* text; };
    // The three integers cover each size: 42 fits 32 bits, 2**40 needs Int64, and 2**80 fits
    // neither and comes back as text. The quarter second in day does not show, since the date text
    // stops at seconds.
    const Case cases[] = {
        {"yes", TVarType::Boolean, "True"},
        {"small", TVarType::Integer, "42"},
        {"big", TVarType::Int64, "1099511627776"},
        {"huge", TVarType::String, "1208925819614629174706176"},
        {"real", TVarType::Double, "0.5"},
        {"text", TVarType::String, "caf\xe9"},
        {"day", TVarType::Date, "3/5/2024 2:07:09 PM"},
        {"money", TVarType::Currency, "12.34"},
    };
    for (const Case& c : cases) {
        const TVxVariant v = values.CallOrGet(c.name);
        EXPECT_EQ(v.Type(), c.type) << c.name;
        EXPECT_EQ(v.AsString(), c.text) << c.name;
    }
    // None is checked apart from the table because AsString raises for a null.
    EXPECT_TRUE(values.CallOrGet("none").IsNull());
    // A bare object() matches none of the conversions, so it stays a reference.
    EXPECT_EQ(values.CallOrGet("obj").Type(), TVarType::Object);
}

TEST(VxPythonBridge, WindowsTextSurvivesTheRoundTrip)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    TVxPyObject ident = ExecPythonExpression("lambda s: s", var, engine);
    ExecPythonScript("def _vxlen(s):\n    return len(s)\n", engine);
    TVxPyObject len = ExecPythonExpression("_vxlen", var, engine);
    // \x80 is the euro sign; \x81 has no character and must still come back.
    const std::string text = "\x80 caf\xe9 \x81 \"q\" 'q'\nline";
    // Equal lengths show that each byte became one character, \x81 included. Call takes a method
    // name, so the function itself is reached through __call__.
    EXPECT_EQ(len.Call("__call__", {TVxVariant(text)}).AsInt32(), static_cast<int>(text.size()));
    EXPECT_EQ(ident.Call("__call__", {TVxVariant(text)}).AsString(), text);
}

TEST(VxPythonEngine, CallsFromManyThreadsAreSerialised)
{
    TVxPythonEngine& engine = Engine();
    TVxPythonVar var(engine);
    // The threads use this reference without a copy of their own, so it must outlive them; the
    // joins below ensure that.
    TVxPyObject counter = ExecPythonExpression("__import__('vxpytestmod').Counter()", var, engine);
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 250; ++i) {
                try {
                    counter.Call("add", {TVxVariant(std::int32_t(1))});
                } catch (...) {
                    // An exception leaving a thread's function would end the whole process, so
                    // failures are counted here and checked after the joins.
                    ++failures;
                }
            }
            // References made and dropped on a worker thread.
            TVxPyObject local = counter;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // Four threads add 1 in 250 rounds each, 1000 in all; a lost update would leave the sum lower.
    EXPECT_EQ(counter.CallOrGet("n").AsInt32(), 1000);
}
