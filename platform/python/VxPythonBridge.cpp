// Conversions between the program's values and Python's, and Python errors
// as program exceptions. The program's texts are Windows-1252 bytes; Python
// sees them as str.
#include "platform/python/VxPythonBridge.h"

#include <cmath>

#include <pybind11/embed.h>

namespace vxpy {

// The decode maps each byte to exactly one character. A byte the code page leaves undefined
// becomes a lone surrogate, 0x81 to U+DC81, which FromPyText turns back into the same byte.
py::str ToPyText(const std::string& text)
{
    PyObject* s = PyUnicode_Decode(text.data(), static_cast<Py_ssize_t>(text.size()), "cp1252", "surrogateescape");
    if (!s) throw py::error_already_set();
    // PyUnicode_Decode returns a new reference; stealing it keeps the count right, where borrowing
    // would leak the string.
    return py::reinterpret_steal<py::str>(s);
}

// A value that is not a str is first put through Python's str(), so numbers and exception objects
// can be passed directly.
std::string FromPyText(py::handle text)
{
    py::object s = py::reinterpret_borrow<py::object>(text);
    if (!PyUnicode_Check(s.ptr())) s = py::str(s);
    PyObject* bytes = PyUnicode_AsEncodedString(s.ptr(), "cp1252", "surrogateescape");
    if (!bytes) {
        // A character Windows-1252 does not have: written as "?".
        PyErr_Clear();
        // This second pass replaces whatever it cannot encode, so in such a text the escaped
        // bytes, U+DC81 for example, also come out as "?".
        bytes = PyUnicode_AsEncodedString(s.ptr(), "cp1252", "replace");
        if (!bytes) throw py::error_already_set();
    }
    std::string result(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return result;
}

TVxVariant ToVariant(py::handle value)
{
    PyObject* p = value.ptr();
    if (p == nullptr || p == Py_None) return TVxVariant::Null();
    // Python's bool is a subclass of int, so this test must come before PyLong_Check, or True
    // would arrive as Integer 1.
    if (PyBool_Check(p)) return TVxVariant(p == Py_True);
    if (PyLong_Check(p)) {
        int overflow = 0;
        const long long v = PyLong_AsLongLongAndOverflow(p, &overflow);
        // An int beyond 64 bits keeps all its digits as text: 2**80 becomes the String
        // "1208925819614629174706176".
        if (overflow != 0) return TVxVariant(FromPyText(py::str(value)));
        if (v >= INT32_MIN && v <= INT32_MAX) return TVxVariant(static_cast<std::int32_t>(v));
        return TVxVariant(static_cast<std::int64_t>(v));
    }
    if (PyFloat_Check(p)) return TVxVariant(PyFloat_AS_DOUBLE(p));
    if (PyUnicode_Check(p)) return TVxVariant(FromPyText(value));
    if (PyBytes_Check(p))
        return TVxVariant(std::string(PyBytes_AS_STRING(p), static_cast<std::size_t>(PyBytes_GET_SIZE(p))));
    py::module_ datetime = py::module_::import("datetime");
    // A datetime is also a date in Python, so it is tested first; the other order would drop the
    // time of day. Microseconds are cut to milliseconds, 250999 to 250. When the date cannot be
    // encoded, the value ends as an object reference.
    if (py::isinstance(value, datetime.attr("datetime"))) {
        TDateTime d = 0;
        if (TryEncodeDate(value.attr("year").cast<int>(), value.attr("month").cast<int>(), value.attr("day").cast<int>(), d)) {
            TDateTime t = 0;
            TryEncodeTime(value.attr("hour").cast<int>(), value.attr("minute").cast<int>(),
                          value.attr("second").cast<int>(), value.attr("microsecond").cast<int>() / 1000, t);
            return TVxVariant::FromDate(d + t);
        }
    } else if (py::isinstance(value, datetime.attr("date"))) {
        TDateTime d = 0;
        if (TryEncodeDate(value.attr("year").cast<int>(), value.attr("month").cast<int>(), value.attr("day").cast<int>(), d))
            return TVxVariant::FromDate(d);
    }
    if (py::isinstance(value, py::module_::import("decimal").attr("Decimal"))) {
        try {
            return TVxVariant(Currency::FromString(FromPyText(py::str(value))));
        } catch (const EConvertError&) {
            // A Decimal that Currency refuses becomes a Double. PyFloat_AsDouble reports failure
            // through the error indicator, since its -1.0 is also a valid result.
            const double d = PyFloat_AsDouble(p);
            if (PyErr_Occurred()) throw py::error_already_set();
            return TVxVariant(d);
        }
    }
    return TVxVariant(TVxPyObject::FromHandle(p));
}

py::object ToPython(const TVxVariant& value)
{
    switch (value.Type()) {
    case TVarType::Empty:
    case TVarType::Null:
        return py::none();
    case TVarType::Boolean:
        return py::bool_(value.IntValue() != 0);
    case TVarType::Single:
    case TVarType::Double:
        return py::float_(value.FloatValue());
    case TVarType::Currency:
        // The amount travels as text with four decimals, so Decimal receives the exact digits and
        // not a binary approximation.
        return py::module_::import("decimal").attr("Decimal")(ToPyText(value.AsCurrency().ToFixed(4)));
    case TVarType::Date: {
        VxDateParts d;
        VxTimeParts t;
        DecodeDateTime(value.FloatValue(), d, t);
        return py::module_::import("datetime").attr("datetime")(d.year, d.month, d.day, t.hour, t.minute,
                                                                 t.second, t.msec * 1000);
    }
    case TVarType::String:
        return ToPyText(value.StringValue());
    case TVarType::Object: {
        void* handle = value.AsObject().Handle();
        // Borrowing adds a reference for the returned object, so the variant keeps its own.
        return handle ? py::reinterpret_borrow<py::object>(static_cast<PyObject*>(handle)) : py::none();
    }
    default:
        return py::int_(static_cast<long long>(value.IntValue()));
    }
}

EPythonError ToPythonError(py::error_already_set& error)
{
    std::string message;
    try {
        py::handle type = error.type();
        message = type ? FromPyText(type.attr("__name__")) : std::string("Error");
        py::handle value = error.value();
        if (value) {
            const std::string text = FromPyText(py::str(value));
            if (!text.empty()) message += ": " + text;
        }
    } catch (...) {
        // Reading the name or the text can itself raise, for instance in a class's own __str__;
        // the message then falls back to what().
        message = error.what();
    }
    // restore() sets the interpreter's error indicator again, so the clear has to follow it. A
    // leftover indicator would make a later Python call look failed.
    error.restore();
    PyErr_Clear();
    return EPythonError(message);
}

}  // namespace vxpy
