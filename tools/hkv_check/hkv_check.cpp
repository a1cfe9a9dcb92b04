// hkv_check FILE.hkv
//
// Reads one vehicle parameter file and prints what the vehicle would report about it on the
// debugger output while it is built: the look-ups of missing keys and the validation report. For
// tuning a vehicle and for checking generated content.
//
// Exit status: 0 when the report has no finding, 1 when it has one (an ERROR line, a value outside
// its range at any level, a key report or a "File[...]" line such as a skipped overlong line), 2
// when the file cannot be read, the report cannot be written out whole (with one line on standard
// error), or on wrong usage.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "services/base/qwDiagnostics.h"
#include "vehicles/setup/hkKeyValueVehicleSetup.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: hkv_check FILE.hkv\n");
        return 2;
    }
    // The report goes to standard output only.
    ::setenv("BRICKFALL_DEBUG_STDERR", "0", 1);

    kit::hkKeyValueVehicleSetup setup;
    qw::DiagnosticsCapture report;
    const bool read = setup.ReadFile(argv[1]);
    if (read)
        setup.Validate();
    // A report longer than the stream's buffer is partly written inside fwrite: a failure there
    // leaves the buffer empty and fflush content, so the stream's error flag is what tells.
    std::fwrite(report.output.data(), 1, report.output.size(), stdout);
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        std::fprintf(stderr, "hkv_check: the report could not be written to standard output\n");
        return 2;
    }
    if (!read)
        return 2;

    // The game refuses a machine by the same rule.
    return setup.GetFirstFinding().empty() ? 0 : 1;
}
