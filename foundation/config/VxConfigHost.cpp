// The built-in module vx_config_host, made when the first configuration
// service is created and kept in sys.modules for the rest of the run.
#include "foundation/config/VxConfigHost.h"

#include <pybind11/embed.h>

#include "base/VxRecordFile.h"
#include "foundation/system/utCrypto.h"
#include "platform/fb/EVxFBError.h"
#include "platform/fb/VxFBEngine.h"
#include "platform/fb/TVxFBDatabase.h"
#include "platform/fb/TVxFBQuery.h"
#include "platform/fb/VxFBLockWait.h"
#include "platform/fb/TVxFBTransaction.h"
#include "platform/python/VxPythonBridge.h"
#include "platform/registry/Registry.h"

namespace py = pybind11;

namespace {

// ---- registry hives ---------------------------------------------------------

vxreg::RootKey HiveRoot(const std::string& hive)
{
    if (hive == "HKCU" || hive == "HKEY_CURRENT_USER") return vxreg::RootKey::CurrentUser;
    if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") return vxreg::RootKey::LocalMachine;
    throw vxreg::ERegistryException("Unknown registry hive " + hive);
}

// The value as stored (text or integer); None when the key or value is missing.
// The hives are read and written without the interpreter's lock: a damaged
// hive's warning goes to the logger, which takes its own lock and then the
// interpreter's, as every other thread that logs does.
py::object RegistryRead(py::handle hive, py::handle keyPath, py::handle name)
{
    const vxreg::RootKey root = HiveRoot(vxpy::FromPyText(hive));
    const std::string path = vxpy::FromPyText(keyPath), valueName = vxpy::FromPyText(name);
    vxreg::RegValue value;
    {
        py::gil_scoped_release unlocked;
        vxreg::Registry registry(root);
        if (registry.OpenKeyReadOnly(path) && registry.ValueExists(valueName))
            value.type = registry.GetDataType(valueName);
        if (value.type == vxreg::DataType::String) value.text = registry.ReadString(valueName);
        if (value.type == vxreg::DataType::Integer) value.number = registry.ReadInteger(valueName);
    }
    switch (value.type) {
    case vxreg::DataType::String: return vxpy::ToPyText(value.text);
    case vxreg::DataType::Integer: return py::int_(value.number);
    default: return py::none();
    }
}

void RegistryWrite(py::handle hive, py::handle keyPath, py::handle name, py::handle text)
{
    const vxreg::RootKey root = HiveRoot(vxpy::FromPyText(hive));
    const std::string path = vxpy::FromPyText(keyPath), valueName = vxpy::FromPyText(name),
                      valueText = vxpy::FromPyText(text);
    py::gil_scoped_release unlocked;
    vxreg::Registry registry(root);
    if (!registry.OpenKey(path, true)) throw vxreg::ERegistryException("Unable to open the registry key " + path);
    registry.WriteString(valueName, valueText);
}

void DefineRegistry(py::module_& module)
{
    py::register_exception<vxreg::ERegistryException>(module, "RegistryError");
    module.def("registry_read", &RegistryRead, "The value of a registry key (text, integer or None).");
    module.def("registry_write", &RegistryWrite, "Writes a text value into a registry key, creating the key.");
}

// ---- the program's cipher -----------------------------------------------------

py::str Encrypt(py::handle text) { return vxpy::ToPyText(TvxCrypto().EncryptString(vxpy::FromPyText(text))); }
py::str Decrypt(py::handle text) { return vxpy::ToPyText(TvxCrypto().DecryptString(vxpy::FromPyText(text))); }

void DefineCipher(py::module_& module)
{
    module.def("encrypt", &Encrypt, "The program's cipher text of a text.");
    module.def("decrypt", &Decrypt, "The plain text of the program's cipher text.");
}

// ---- text files from outside -------------------------------------------------

// Every line of a text file from outside, read as the program reads its
// record files (base/VxRecordFile.h): Windows-1252, or UTF-8 converted to
// it, or refused naming the line. With `replaced` (where the list takes the
// text), a letter Windows-1252 lacks is replaced, bytes no UTF-8 holds in a
// UTF-8 text are taken as Windows-1252, and `replaced(line, text)` is called
// for each, in file order, once the file was read whole.
py::list ReadTextRecords(py::handle path, py::object replaced)
{
    const std::string name = vxpy::FromPyText(path);
    TVxTextRecordRule rule;
    rule.MayBeEmpty = true;
    rule.LastLineEndOptional = true;
    std::vector<std::pair<std::int64_t, std::string>> notes;
    if (!replaced.is_none()) {
        rule.Lacking = TVxLacking::Replaced;
        rule.Replaced = [&](std::int64_t line, const TVxTextNote& note) { notes.emplace_back(line, TakenTextNote(note)); };
    }
    std::vector<std::string> lines;
    {
        py::gil_scoped_release unlocked;
        lines = ReadTextRecordFile(name, rule);
    }
    for (const auto& [line, text] : notes) replaced(line, vxpy::ToPyText(text));
    py::list result;
    for (const std::string& line : lines) result.append(vxpy::ToPyText(line));
    return result;
}

void DefineTextFiles(py::module_& module)
{
    module.def("read_text_records", &ReadTextRecords, py::arg("path"), py::arg("replaced") = py::none(),
               "The lines of a text file from outside as the program reads them (Windows-1252, or UTF-8 converted "
               "to it); with replaced(line, text), a letter Windows-1252 lacks is replaced and bytes no UTF-8 holds "
               "are taken as Windows-1252, each named to it.");
}

// ---- the list database --------------------------------------------------------

// The engine's SQL code of a unique key violation.
constexpr int kUniqueKeySqlCode = -803;

// One attachment of the store to a list database, with one read-write
// transaction that statements start and commit or rollback end. Parameters
// are always bound (":NAME" markers, values from a dict). The interpreter
// lock is given up while the database works, so other threads can log.
class ListDatabase {
public:
    ListDatabase(py::handle name, py::handle user, py::handle password) : transaction_(database_)
    {
        database_.DatabaseName = vxpy::FromPyText(name);
        const std::string userName = vxpy::FromPyText(user);
        if (!userName.empty()) database_.Login = TVxFBLogin{userName, vxpy::FromPyText(password)};
        py::gil_scoped_release unlocked;
        database_.Connect();
    }

    py::list Query(py::handle sql, py::dict params)
    {
        const Statement statement = TakeStatement(sql, params);
        std::vector<std::vector<TVxFBValue>> fetched;
        {
            py::gil_scoped_release unlocked;
            TVxFBQuery query(database_, transaction_);
            Run(query, statement);
            for (; !query.Eof(); query.Next()) {
                std::vector<TVxFBValue> row;
                for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i).Value());
                fetched.push_back(std::move(row));
            }
            query.Close();
        }
        py::list rows;
        for (const auto& values : fetched) {
            py::tuple row(values.size());
            for (std::size_t i = 0; i < values.size(); ++i) row[i] = ToPython(values[i]);
            rows.append(row);
        }
        return rows;
    }

    std::int64_t Execute(py::handle sql, py::dict params)
    {
        const Statement statement = TakeStatement(sql, params);
        py::gil_scoped_release unlocked;
        TVxFBQuery query(database_, transaction_);
        Run(query, statement);
        const std::int64_t rows = query.RowsAffected();
        query.Close();
        return rows;
    }

    void SetSessionContext(py::handle name, py::handle value)
    {
        const std::string contextName = vxpy::FromPyText(name), contextValue = vxpy::FromPyText(value);
        py::gil_scoped_release unlocked;
        database_.SetSessionContext(contextName, contextValue);
    }

    void Commit()
    {
        py::gil_scoped_release unlocked;
        if (transaction_.InTransaction()) transaction_.Commit();
    }
    void Rollback()
    {
        py::gil_scoped_release unlocked;
        if (transaction_.InTransaction()) transaction_.Rollback();
    }
    void Close()
    {
        py::gil_scoped_release unlocked;
        if (transaction_.InTransaction()) transaction_.Rollback();
        database_.Disconnect();
    }

private:
    struct Statement {
        std::string sql;
        std::vector<std::pair<std::string, TVxFBValue>> params;
    };

    static Statement TakeStatement(py::handle sql, py::dict params)
    {
        Statement statement{vxpy::FromPyText(sql), {}};
        for (auto item : params) statement.params.emplace_back(vxpy::FromPyText(item.first), ToValue(item.second));
        return statement;
    }

    static void Run(TVxFBQuery& query, const Statement& statement)
    {
        query.SetSQL(statement.sql);
        for (const auto& [name, value] : statement.params) query.ParamByName(name).SetValue(value);
        query.ExecQuery();
    }

    static TVxFBValue ToValue(py::handle value)
    {
        if (value.is_none()) return TVxFBValue::Null();
        if (PyBool_Check(value.ptr())) return TVxFBValue::FromString(value.ptr() == Py_True ? "True" : "False");
        if (PyLong_Check(value.ptr())) return TVxFBValue::FromInt(value.cast<std::int64_t>());
        if (PyFloat_Check(value.ptr())) return TVxFBValue::FromDouble(value.cast<double>());
        return TVxFBValue::FromString(vxpy::FromPyText(value));
    }

    static py::object ToPython(const TVxFBValue& value)
    {
        switch (value.GetKind()) {
        case TVxFBValue::Kind::Null: return py::none();
        case TVxFBValue::Kind::Integer: return py::int_(value.AsInt64());
        case TVxFBValue::Kind::Double: return py::float_(value.AsDouble());
        case TVxFBValue::Kind::Decimal: return vxpy::ToPython(TVxVariant(value.AsCurrency()));
        case TVxFBValue::Kind::Date:
        case TVxFBValue::Kind::Time:
        case TVxFBValue::Kind::TimeStamp: return vxpy::ToPython(TVxVariant::FromDate(value.AsDateTime()));
        default: return vxpy::ToPyText(value.AsString());
        }
    }

    TVxFBDatabase database_;
    TVxFBTransaction transaction_;
};

void DefineListDatabase(py::module_& module)
{
    // DatabaseError carries `conflict`: True when another transaction holds
    // (or has just stored) the same row or key, so the caller may try again.
    py::exception<EVxFBError>(module, "DatabaseError");
    py::register_exception_translator([](std::exception_ptr raised) {
        try {
            if (raised) std::rethrow_exception(raised);
        } catch (const EVxFBError& e) {
            const py::object type = py::module_::import("vx_config_host").attr("DatabaseError");
            py::object error = type(vxpy::ToPyText(e.what()));
            error.attr("conflict") = py::bool_(VxFBIsLockConflict(e) || e.SQLCode() == kUniqueKeySqlCode);
            PyErr_SetObject(type.ptr(), error.ptr());
        }
    });
    py::class_<ListDatabase>(module, "ListDatabase", "An attachment of the store to a list database.")
        .def(py::init<py::handle, py::handle, py::handle>(), py::arg("name"), py::arg("user"), py::arg("password"))
        .def("query", &ListDatabase::Query, py::arg("sql"), py::arg("params") = py::dict())
        .def("execute", &ListDatabase::Execute, py::arg("sql"), py::arg("params") = py::dict())
        .def("set_session_context", &ListDatabase::SetSessionContext)
        .def("commit", &ListDatabase::Commit)
        .def("rollback", &ListDatabase::Rollback)
        .def("close", &ListDatabase::Close);
    // A read-only database of the installation opens as this process's own
    // copy, as the program's own attachment does: another process's engine
    // may hold the installed file.
    module.def(
        "engine_private_copy",
        [](py::handle installed) {
            const std::string name = vxpy::FromPyText(installed);
            py::gil_scoped_release unlocked;
            return EnginePrivateCopy(name);
        },
        py::arg("installed"), "The path of this process's private copy of a read-only installed database.");
}

}  // namespace

void InstallConfigHost(TVxPythonEngine&)
{
    py::gil_scoped_acquire gil;
    try {
        py::dict modules = py::module_::import("sys").attr("modules");
        if (modules.contains("vx_config_host")) return;
        py::module_ module = py::reinterpret_steal<py::module_>(PyModule_New("vx_config_host"));
        if (!module) throw py::error_already_set();
        module.doc() = "The program's registry hives, list database and cipher for the configuration store.";
        DefineRegistry(module);
        DefineCipher(module);
        DefineTextFiles(module);
        DefineListDatabase(module);
        modules["vx_config_host"] = module;
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}
