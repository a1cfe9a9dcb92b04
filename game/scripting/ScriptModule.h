#pragma once
// The script module being defined, as a module definition sees it (the script bridge's own module
// object inside), and the argument types every binding shares:
// - Text: a script str, handed on as UTF-8; bytes and numbers are refused. A text longer than
//   kMaxScriptText bytes keeps its first part, cut where a character starts, and one line on the
//   debugger output says so: a tip or an objective of megabytes would cost the game its memory.
// - Flag: a bool or an int (a float is refused), as the program's flags were ints.
// - ReadFloats: a script sequence of exactly N numbers, read item by item; a wrong one raises an
//   error naming the argument.
// - RequireFinite: non-finite numbers raise ValueError before anything changes.
// A wrong count or type of arguments raises TypeError and the bound function is not called; integer
// parameters refuse floats.

#include <pybind11/pybind11.h>

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <utility>

namespace game {

class ScriptModule
{
public:
    explicit ScriptModule(pybind11::module_ module) : m_Module(std::move(module)) {}

    pybind11::module_& Module() { return m_Module; }

    template <class F, class... Extra> ScriptModule& Def(const char* name, F&& f, const Extra&... extra)
    {
        m_Module.def(name, std::forward<F>(f), extra...);
        return *this;
    }

private:
    pybind11::module_ m_Module;
};

} // namespace game

namespace qwPython {

struct Text
{
    std::string value;
    operator const std::string&() const { return value; }
};

inline constexpr std::size_t kMaxScriptText = 32768;
// The length a text of size bytes keeps (at most kMaxScriptText, on a character's first byte).
std::size_t ScriptTextLength(const char* data, std::size_t size);
// The line that says a text of size bytes was cut to kept.
void NoteCutText(std::size_t size, std::size_t kept);

struct Flag
{
    bool value = false;
    operator bool() const { return value; }
};

// The N items of a sequence as floats; the argument's name goes into the error of a wrong one. A
// sequence of another length raises IndexError, anything else TypeError, so the caller changes
// nothing (a point given three numbers where (x, z) is wanted is a mistake, not two numbers).
template <std::size_t N> std::array<float, N> ReadFloats(const pybind11::handle& sequence, const char* name)
{
    const std::string what = std::string(name) + " must be a sequence of " + std::to_string(N) + " numbers";
    if (!PySequence_Check(sequence.ptr()) || PyUnicode_Check(sequence.ptr()) || PyBytes_Check(sequence.ptr()))
        throw pybind11::type_error(what + ", not " + Py_TYPE(sequence.ptr())->tp_name);
    const Py_ssize_t count = PySequence_Size(sequence.ptr());
    if (count < 0)
        throw pybind11::error_already_set();
    if (static_cast<std::size_t>(count) != N)
        throw pybind11::index_error(what + ", not " + std::to_string(count));
    std::array<float, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        pybind11::object item = sequence[pybind11::int_(i)];
        const double value = PyFloat_AsDouble(item.ptr());
        if (value == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();
            throw pybind11::type_error(what + ": item " + std::to_string(i) + " is " + Py_TYPE(item.ptr())->tp_name);
        }
        out[i] = static_cast<float>(value);
    }
    return out;
}

// Raises ValueError naming the function when any value is NaN or infinite.
void RequireFinite(const char* function, std::initializer_list<double> values);

} // namespace qwPython

namespace pybind11::detail {

template <> struct type_caster<qwPython::Text>
{
    PYBIND11_TYPE_CASTER(qwPython::Text, const_name("str"));

    bool load(handle src, bool)
    {
        if (!src || !PyUnicode_Check(src.ptr()))
            return false;
        Py_ssize_t size = 0;
        const char* data = PyUnicode_AsUTF8AndSize(src.ptr(), &size);
        if (!data) {
            PyErr_Clear(); // a lone surrogate has no UTF-8 form: refused like a wrong type
            return false;
        }
        const std::size_t kept = qwPython::ScriptTextLength(data, static_cast<std::size_t>(size));
        if (kept < static_cast<std::size_t>(size))
            qwPython::NoteCutText(static_cast<std::size_t>(size), kept);
        value.value.assign(data, kept);
        return true;
    }

    static handle cast(const qwPython::Text& text, return_value_policy, handle)
    {
        return PyUnicode_DecodeUTF8(text.value.data(), static_cast<Py_ssize_t>(text.value.size()), "replace");
    }
};

template <> struct type_caster<qwPython::Flag>
{
    PYBIND11_TYPE_CASTER(qwPython::Flag, const_name("int"));

    bool load(handle src, bool)
    {
        if (!src || !PyLong_Check(src.ptr())) // bool is an int
            return false;
        const int truth = PyObject_IsTrue(src.ptr());
        if (truth < 0) {
            PyErr_Clear();
            return false;
        }
        value.value = truth != 0;
        return true;
    }

    static handle cast(const qwPython::Flag& flag, return_value_policy, handle)
    {
        return handle(flag.value ? Py_True : Py_False).inc_ref();
    }
};

} // namespace pybind11::detail
