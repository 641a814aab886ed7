// The engine's files are single-byte text: every byte is one character, read as Latin-1. Its
// texts (input text, titles, names, reasons, warnings) cross into and out of Python through
// these helpers, never through pybind11's own std::string conversion, which would take them for
// UTF-8: a title with the byte 0xD8 would not decode, and a title typed in Python would reach
// the engine two bytes longer than its 80-column field.
#pragma once

#include <pybind11/pybind11.h>

#include <string>
#include <string_view>

namespace terva::python {

namespace py = pybind11;

// The engine's bytes as a Python text, one character per byte.
inline py::str latin1_text(std::string_view bytes) {
    PyObject* text = PyUnicode_DecodeLatin1(bytes.data(), static_cast<Py_ssize_t>(bytes.size()), nullptr);
    if (text == nullptr) throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

// A Python text as the engine's bytes. `where` names the text when it is no str or holds a
// character beyond the 256 of a single-byte file.
inline std::string latin1_bytes(const py::handle& text, const std::string& where) {
    if (!PyUnicode_Check(text.ptr())) throw py::type_error(where + " must be a text (str)");
    PyObject* bytes = PyUnicode_AsLatin1String(text.ptr());
    if (bytes == nullptr) {
        PyErr_Clear();
        const Py_ssize_t length = PyUnicode_GetLength(text.ptr());
        Py_ssize_t at = 0;
        while (at < length && PyUnicode_ReadChar(text.ptr(), at) <= 0xFF) ++at;
        const auto character = py::reinterpret_steal<py::str>(PyUnicode_Substring(text.ptr(), at, at + 1));
        throw py::value_error(where + ": the character '" + character.cast<std::string>() +
                              "' is not one of the 256 characters (Latin-1) of the engine's single-byte files");
    }
    std::string out(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return out;
}

}  // namespace terva::python
