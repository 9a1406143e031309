// Late-bound object references. The holder drops its Python reference under
// the interpreter lock, so a reference may die on any thread.
#include "platform/python/VxPyObject.h"

#include <pybind11/embed.h>

#include "platform/python/VxPythonBridge.h"

namespace py = pybind11;

// Holds a strong reference as a plain PyObject* (taken under the lock).
struct TVxPyObject::Holder {
    // Touches the reference count without taking the lock, so whoever calls FromHandle must
    // already hold it.
    explicit Holder(PyObject* o) : object(o) { Py_XINCREF(object); }
    ~Holder()
    {
        // Runs when the last copy goes, on whichever thread that is; taking the lock again is
        // harmless if that thread already holds it.
        py::gil_scoped_acquire gil;
        Py_XDECREF(object);
    }
    py::handle Get() const { return object; }
    PyObject* object;
};

TVxPyObject TVxPyObject::FromHandle(void* pyObject)
{
    TVxPyObject result;
    // Copies share this one Holder and its single Python reference, so copying needs no
    // interpreter lock. A null pointer leaves the result unassigned.
    if (pyObject)
        result.holder_ = std::make_shared<Holder>(static_cast<PyObject*>(pyObject));
    return result;
}

void* TVxPyObject::Handle() const { return holder_ ? holder_->object : nullptr; }

// Unassigned counts as None too; comparing pointers needs no lock.
bool TVxPyObject::IsNone() const { return !holder_ || holder_->object == Py_None; }

TVxVariant TVxPyObject::Call(const std::string& method) const { return Call(method, {}); }

TVxVariant TVxPyObject::Call(const std::string& method, const std::vector<TVxVariant>& args) const
{
    if (!holder_) throw EPythonError("AttributeError: no object to call '" + method + "' on");
    // Declared outside the try so the lock is still held while the catch block reads the Python
    // error.
    py::gil_scoped_acquire gil;
    try {
        py::tuple arguments(args.size());
        for (std::size_t i = 0; i < args.size(); ++i) arguments[i] = vxpy::ToPython(args[i]);
        py::object answer = holder_->Get().attr(vxpy::ToPyText(method))(*arguments);
        return vxpy::ToVariant(answer);
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

TVxVariant TVxPyObject::CallOrGet(const std::string& name) const
{
    if (!holder_) throw EPythonError("AttributeError: no object to read '" + name + "' from");
    py::gil_scoped_acquire gil;
    try {
        py::object member = holder_->Get().attr(vxpy::ToPyText(name));
        // Only a callable is replaced by its result: a method `size` yields what size() returns, a
        // plain attribute 3 stays 3.
        if (PyCallable_Check(member.ptr())) member = member();
        return vxpy::ToVariant(member);
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}

std::string TVxPyObject::ToString() const
{
    // Unlike the calls, an unassigned reference gives empty text instead of throwing; a held None
    // gives "None".
    if (!holder_) return {};
    py::gil_scoped_acquire gil;
    try {
        return vxpy::FromPyText(py::str(holder_->Get()));
    } catch (py::error_already_set& e) {
        throw vxpy::ToPythonError(e);
    }
}
