// The shortcuts the codec's suites carry with them: written layouts (LnkTestdata.cpp) turned
// into bytes by the generator, compiled into the test programs so that they reach every host a
// suite runs on (a Wine run included) with nothing outside the repository. Each names the
// target the shell would give for it, read with the environment testdataEnv() gives.
#pragma once
#include "tests/lnk/LnkGenerate.h"
#include "shell/lnk/LnkTarget.h"

#include <string>
#include <vector>

namespace lnktest {

struct Testdata {
    const char* name;          // also the seed file's name
    lnkgen::Bytes bytes;
    const char* target;        // UTF-8; empty: no file-system target
    Lnk_TargetSource source;
};

const std::vector<Testdata>& testdata();
const Testdata& testdataNamed(const std::string& name);
// windir, USERPROFILE and the Desktop, as the shapes that use them expect.
const Lnk_Environment* testdataEnv();

} // namespace lnktest
