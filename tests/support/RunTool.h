#pragma once
// Runs one of the project's command-line tools, named by an environment variable that the test's
// CMake entry sets, with its arguments passed as they are (no shell, so no quoting to get wrong).

#include <string>
#include <vector>

namespace bftest {

struct ToolRun
{
    int status = -1; // the exit status; -1 when the tool is not named, did not start or did not exit
    std::string out; // what it wrote on its standard output (and standard error when merged)
};

enum class ToolErrors
{
    Drop,  // what a tool reports on standard error must not count as its output
    Merge, // a failing tool's reasons are kept for the test's message
};

ToolRun RunTool(const char* variable, const std::vector<std::string>& args, ToolErrors errors = ToolErrors::Drop);

// The same with the tool's standard output going to a file (for example "/dev/full", which takes
// nothing); the run's out is then what the tool wrote on standard error.
ToolRun RunToolWithOutputTo(const char* variable, const std::vector<std::string>& args, const std::string& outputPath);

} // namespace bftest
