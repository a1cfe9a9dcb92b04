#pragma once
// The built-in module "qwScript", through which the scripts send their output to the program:
// debug_stdout(text), debug_stderr(text) and register_function(callable). It keeps one strong
// reference to the callable registered last; the engine lets go of it before the interpreter
// finalises.

struct _object;

namespace qwPython {

// The module's entry for the interpreter's table of built-in modules.
_object* InitScriptOutputModule();
// Drops the kept callable.
void ReleaseRegisteredFunction();

} // namespace qwPython
