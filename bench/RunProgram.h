// Starting a built program (pathmend-cli) from a benchmark, as a script would: in a child
// process, standard output to a file or nowhere, standard error nowhere, so that what the child
// writes costs what a redirected run costs and the benchmark's own output stays readable.
#pragma once
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

// In a forked child: becomes program with args; outPath null sends standard output nowhere.
[[noreturn]] inline void RunProgram_exec(const char* program, const std::vector<std::string>& args,
                                         const char* outPath = nullptr)
{
    // Descriptors, not the stdio streams: reopening a stream would first write out what the
    // parent had buffered in it, twice over.
    const int out = open(outPath ? outPath : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = open("/dev/null", O_WRONLY);
    if (out < 0 || null < 0 || dup2(out, 1) < 0 || dup2(null, 2) < 0)
        _exit(126);
    std::vector<char*> argv = {const_cast<char*>(program)};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
}

// Runs program with args to its end: its exit status, or -1 when it did not exit.
inline int RunProgram_wait(const char* program, const std::vector<std::string>& args, const char* outPath = nullptr)
{
    const pid_t pid = fork();
    if (pid == 0)
        RunProgram_exec(program, args, outPath);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
