/*
 * Runs a tool named by an environment variable as a child process without a shell, and gathers one
 * output stream through a pipe until end of file before reaping the child. Both public entry
 * points share Run: with an output file, standard output goes there and the pipe carries standard
 * error. A failure before the fork returns status -1 with empty out.
 */
#include "tests/support/RunTool.h"

#include <cerrno>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bftest {

namespace {

// Runs the tool with the pipe on standard output, or on standard error when outputPath is given
// (standard output then goes to that file).
ToolRun Run(const char* variable, const std::vector<std::string>& args, ToolErrors errors, const char* outputPath)
{
    ToolRun run;
    const char* tool = std::getenv(variable);
    if (!tool)
        return run;
    int output = -1;
    // Without O_CREAT the file must already exist.
    if (outputPath && (output = ::open(outputPath, O_WRONLY | O_CLOEXEC)) < 0)
        return run;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(tool));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    int fds[2];
    // Close-on-exec keeps these ends out of the tool; the dup2 copies in the child drop that flag
    // and stay open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        if (output >= 0)
            ::close(output);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        if (output >= 0)
            ::close(output);
        return run;
    }
    if (pid == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (output >= 0) {
            ::dup2(output, STDOUT_FILENO);
            ::dup2(fds[1], STDERR_FILENO);
        } else {
            ::dup2(fds[1], STDOUT_FILENO);
            if (errors == ToolErrors::Merge)
                ::dup2(fds[1], STDERR_FILENO);
            else if (const int null = ::open("/dev/null", O_WRONLY); null >= 0)
                ::dup2(null, STDERR_FILENO);
        }
        ::execv(tool, argv.data());
        ::_exit(127);
    }
    ::close(fds[1]);
    if (output >= 0)
        ::close(output);
    // End of file arrives only because the parent closed its write end above; EINTR retries, and
    // any other error stops reading.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            run.out.append(buffer, static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(fds[0]);
    int status = 0;
    // Any waitpid failure other than EINTR leaves status -1, keeping what was read.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return run;
    // A tool ended by a signal gives -1; one that execv could not start exits 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

} // namespace

ToolRun RunTool(const char* variable, const std::vector<std::string>& args, ToolErrors errors)
{
    return Run(variable, args, errors, nullptr);
}

ToolRun RunToolWithOutputTo(const char* variable, const std::vector<std::string>& args, const std::string& outputPath)
{
    return Run(variable, args, ToolErrors::Drop, outputPath.c_str());
}

} // namespace bftest
