// The built-in module vx_config_host, made when the first configuration
// service is created and kept in sys.modules for the rest of the run.
#include "foundation/VxConfigHost.h"

#include <pybind11/embed.h>

#include "foundation/utCrypto.h"
#include "platform/python/VxPythonBridge.h"
#include "platform/registry/Registry.h"

namespace py = pybind11;

namespace {

// ---- registry hives ---------------------------------------------------------

vxreg::RootKey HiveRoot(const std::string& hive)
{
    // Short and long names are both accepted, but the comparison is case-sensitive, so "hkcu" ends
    // in the exception below.
    if (hive == "HKCU" || hive == "HKEY_CURRENT_USER") return vxreg::RootKey::CurrentUser;
    if (hive == "HKLM" || hive == "HKEY_LOCAL_MACHINE") return vxreg::RootKey::LocalMachine;
    throw vxreg::ERegistryException("Unknown registry hive " + hive);
}

// The value as stored (text or integer); None when the key or value is missing.
py::object RegistryRead(py::handle hive, py::handle keyPath, py::handle name)
{
    vxreg::Registry registry(HiveRoot(vxpy::FromPyText(hive)));
    const std::string valueName = vxpy::FromPyText(name);
    // The order matters: the value is looked up only once the key is open. A missing key and a
    // missing value give the same None.
    if (!registry.OpenKeyReadOnly(vxpy::FromPyText(keyPath)) || !registry.ValueExists(valueName))
        return py::none();
    switch (registry.GetDataType(valueName)) {
    case vxreg::DataType::String: return vxpy::ToPyText(registry.ReadString(valueName));
    case vxreg::DataType::Integer: return py::int_(registry.ReadInteger(valueName));
    // Values of other types also read as None, so a script cannot tell them from a missing value.
    default: return py::none();
    }
}

void RegistryWrite(py::handle hive, py::handle keyPath, py::handle name, py::handle text)
{
    vxreg::Registry registry(HiveRoot(vxpy::FromPyText(hive)));
    const std::string path = vxpy::FromPyText(keyPath);
    // Passing true creates the key when it does not exist, unlike the read-only open in
    // RegistryRead.
    if (!registry.OpenKey(path, true)) throw vxreg::ERegistryException("Unable to open the registry key " + path);
    // Numbers have to arrive as text, and a value written here is stored as a string.
    registry.WriteString(vxpy::FromPyText(name), vxpy::FromPyText(text));
}

void DefineRegistry(py::module_& module)
{
    // Makes an ERegistryException thrown by the two functions below, such as the one for an
    // unknown hive, arrive in Python as RegistryError.
    py::register_exception<vxreg::ERegistryException>(module, "RegistryError");
    module.def("registry_read", &RegistryRead, "The value of a registry key (text, integer or None).");
    module.def("registry_write", &RegistryWrite, "Writes a text value into a registry key, creating the key.");
}

// ---- the program's cipher -----------------------------------------------------

py::str Encrypt(py::handle text) { return vxpy::ToPyText(TvxCrypto().EncryptString(vxpy::FromPyText(text))); }
// Like Encrypt, this makes a fresh TvxCrypto for the call, so no cipher object is kept between
// calls.
py::str Decrypt(py::handle text) { return vxpy::ToPyText(TvxCrypto().DecryptString(vxpy::FromPyText(text))); }

void DefineCipher(py::module_& module)
{
    module.def("encrypt", &Encrypt, "The program's cipher text of a text.");
    module.def("decrypt", &Decrypt, "The plain text of the program's cipher text.");
}

}  // namespace

void InstallConfigHost(TVxPythonEngine&)
{
    // Taken outside the try block so that the lock is still held in the catch, where the Python
    // error is read and converted.
    py::gil_scoped_acquire gil;
    try {
        py::dict modules = py::module_::import("sys").attr("modules");
        // Makes repeated calls harmless: the module from the first call stays in place.
        if (modules.contains("vx_config_host")) return;
        // PyModule_New returns a new reference, which reinterpret_steal takes over without raising
        // the count. On failure it returns null with the Python error set, and the next line
        // throws that error.
        py::module_ module = py::reinterpret_steal<py::module_>(PyModule_New("vx_config_host"));
        if (!module) throw py::error_already_set();
        module.doc() = "The program's registry hives, list database and cipher for the configuration store.";
        DefineRegistry(module);
        DefineCipher(module);
        // Entered in sys.modules only after everything is defined, so a failure above leaves no
        // half-filled module for a later import to find.
        modules["vx_config_host"] = module;
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}
