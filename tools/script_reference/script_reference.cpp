// Writes the reference of the script module "plus" from its own docstrings: plus.html and plus.txt
// (pydoc's page and plain text) into the folder given. The build runs it, so the reference always
// describes the bindings it was built with.
//
//   script_reference <folder>

#include "game/scripting/bindings/Bindings.h"
#include "game/scripting/qwScriptingEngine.h"
#include "services/base/qwDiagnostics.h"

#include <pybind11/pybind11.h>

#include <filesystem>
#include <string>

using game::qwScriptingEngine;

namespace {

// The folder is handed to write() as a value, never spliced into source.
const char* const kWriter = R"(
import os
import pydoc
import plus

def write(folder):
    title = 'plus (script interface revision %d)' % plus.API_REVISION
    html = pydoc.html.page(title, pydoc.html.document(plus))
    text = pydoc.render_doc(plus, title='%s', renderer=pydoc.plaintext)
    for name, content in (('plus.html', html), ('plus.txt', text)):
        path = os.path.join(folder, name)
        with open(path + '.part', 'w', encoding='utf-8') as out:
            out.write(content)
        os.replace(path + '.part', path)
)";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        qw::DebugOutput("usage: script_reference <folder>\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        qw::DebugOutput(std::string("script_reference: cannot make ") + argv[1] + ": " + error.message() + "\n");
        return 1;
    }
    int result = 1;
    {
        qwScriptingEngine engine("Scripts");
        if (!engine.IsRunning())
            return 1;
        engine.RegisterModule("plus", &RegisterPlusModule);
        if (engine.RunString(kWriter) == 0) {
            try {
                pybind11::module_::import("__main__").attr("write")(std::filesystem::absolute(argv[1]).string());
                result = 0;
            } catch (pybind11::error_already_set& e) {
                e.restore();
                engine.ReportError("[ script_reference ]");
            }
        }
        engine.Shutdown();
    }
    return result;
}
