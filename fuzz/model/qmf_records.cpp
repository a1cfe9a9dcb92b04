// Record reading through the object list (and its factory) or the material list, then writing
// whatever was read in both forms. The first byte chooses the list kind.

#include <cstddef>
#include <cstdint>
#include <span>

#include "model/QM_Records.h"
#include "services/base/qwDiagnostics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    qw::DiagnosticsCapture quiet; // keeps message texts from piling up anywhere but here
    QM_Stream in;
    in.OpenMemory(std::span<const std::uint8_t>(data + 1, size - 1), QM_Stream::kModeBinary);
    std::unique_ptr<QM_ObjectList> list;
    if (data[0] & 1)
        list = std::make_unique<QM_MaterialList>();
    else
        list = std::make_unique<QM_ObjectList>();
    list->Read(&in);
    for (int mode : {QM_Stream::kModeBinary, QM_Stream::kModeText}) {
        QM_Stream out;
        out.OpenMemoryWrite(mode);
        list->Write(&out);
    }
    return 0;
}
