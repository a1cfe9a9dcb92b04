// Whole-file model loading as the mesh loader does it: the header, the blocks and indexes, the
// mesh compile, then the text export of whatever was read, and the axis conversion. The same bytes
// read through a small window, as a file is read a window at a time, must give the same model and
// the same messages.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "model/QM_File.h"
#include "model/QM_GeoObject.h"
#include "model/QM_Mesh.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/model/ModelFileFixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A non-model file gives one message per word; they are kept here instead of on stderr.
    qw::DiagnosticsCapture quiet;
    const std::span<const std::uint8_t> bytes(data, size);
    QM_File file;
    bftest::ReadModelBytes(bytes, file);
    const std::string messages = quiet.output;
    QM_File windowed;
    bftest::ReadModelBytes(bytes, windowed, 1 + (size != 0 ? data[size - 1] % 61 : 0));
    if (quiet.output != messages + messages || bftest::SaveToBytes(windowed) != bftest::SaveToBytes(file))
        std::abort();
    // The compile refuses every mesh the index check refuses, and refuses others only past the
    // vertex limit.
    for (std::size_t i = 0; i < file.GeoObjects().size(); ++i) {
        const QM_Mesh& mesh = file.GeoObjects()[i]->mesh;
        const std::string& refused = file.GetCompileError(static_cast<int>(i));
        if (!mesh.CheckIndices() ? refused.empty() : !refused.empty() && refused.find("65536") == std::string::npos)
            std::abort();
    }
    QM_Stream out;
    out.OpenMemoryWrite(QM_Stream::kModeText);
    file.WriteText(&out);
    file.ConvertAxes();
    return 0;
}
