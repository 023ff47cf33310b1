// A seam for the runs a CLI suite starts: while a CliSeam lives, run and startCli (CliRun.h)
// start pathmend-cli-seamed, the test build of the program (CliSeamedBuild.cpp), with the seam's
// variable in its environment; before and after, they start the release program, which reads
// no such variable. The variable and the build that reads it are the suites' alone.
#pragma once
#include <cstdlib>

// The program a run starts now.
inline const char*& CliSeam_program()
{
    static const char* program = PATHMEND_CLI;
    return program;
}

// name: PATHMEND_TEST_REWRITE_PAUSE_US (microseconds before each rewrite's checks) or
// PATHMEND_TEST_READ_AHEAD ("1": a listing reads ahead on threads on this disk too).
struct CliSeam {
    CliSeam(const char* name, const char* value) : m_name(name), m_was(CliSeam_program())
    {
        setenv(name, value, 1);
        CliSeam_program() = PATHMEND_CLI_SEAMED;
    }
    ~CliSeam()
    {
        unsetenv(m_name);
        CliSeam_program() = m_was;
    }
    CliSeam(const CliSeam&) = delete;
    CliSeam& operator=(const CliSeam&) = delete;

private:
    const char* m_name;
    const char* m_was; // an enclosing seam's build
};
