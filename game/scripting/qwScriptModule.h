#pragma once
// The built-in module "qwScript", through which the scripts send their output to the program:
// debug_stdout(text), debug_stderr(text), register_function(callable) and setrecursionlimit(limit),
// which stands in for sys.setrecursionlimit. It keeps one strong
// reference to the callable registered last; the engine lets go of it before the interpreter
// finalises.

struct _object;

namespace qwPython {

// The module's entry for the interpreter's table of built-in modules.
_object* InitScriptOutputModule();
// The deepest recursion limit the game's stack takes, from the stack's size.
int MaxRecursionLimit();
// Sets the interpreter's recursion limit to wanted, or to MaxRecursionLimit with a line when wanted
// is deeper; what it set. The module's setrecursionlimit, which stands in for sys's, calls it.
int HoldRecursionLimit(long long wanted);
// A frame of the game ended: what the scripts' output streams held for it goes on
// (ScriptOutputLimit.h).
void EndOutputFrame();
// Drops the kept callable.
void ReleaseRegisteredFunction();

} // namespace qwPython
