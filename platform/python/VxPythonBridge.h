// The C++ side of the bridge for code that builds Python objects itself (our
// built-in modules): conversions between TVxVariant and Python objects, text
// in Windows-1252, and Python errors turned into EPythonError. Callers hold
// the interpreter lock (py::gil_scoped_acquire).
#pragma once

#include <string>

#include <pybind11/pybind11.h>

#include "platform/python/VxPython.h"
#include "platform/python/VxVariant.h"

namespace vxpy {

namespace py = pybind11;

// Windows-1252 bytes to a Python text and back; bytes that have no
// character in Windows-1252 survive the round trip.
py::str ToPyText(const std::string& text);
std::string FromPyText(py::handle text);

// A Python answer as a variant: str text, bool Boolean, int Integer (Int64
// when it does not fit 32 bits), float Double, Decimal Currency, datetime
// Date, None null, anything else an object reference.
TVxVariant ToVariant(py::handle value);
// A variant as a Python value: empty and null None, integers int, floats
// float, currency Decimal, date datetime, text str, object the object.
py::object ToPython(const TVxVariant& value);

// The active Python error as an EPythonError ("<class>: <text>").
EPythonError ToPythonError(py::error_already_set& error);

}  // namespace vxpy
