// The built-in module vx_config_host, made when the first configuration
// service is created and kept in sys.modules for the rest of the run.
#include "foundation/VxConfigHost.h"

#include <pybind11/embed.h>

#include "platform/python/VxPythonBridge.h"

namespace py = pybind11;

namespace {

void DefineFunctions(py::module_& module)
{
    (void)module;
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
        DefineFunctions(module);
        modules["vx_config_host"] = module;
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}
