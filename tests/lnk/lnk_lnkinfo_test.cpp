// Cross-check with an independent reader (liblnk's lnkinfo): every fixture whose target can be
// rewritten is retargeted, and lnkinfo must then show the new target while every other field it
// prints (description, working directory, arguments, icon location, hot key, show command, the
// kept blocks) is as lnkinfo showed it before. lnkinfo runs on a few worker threads. Then each
// target shape is read by lnkinfo in two code pages and by pylnk.
#include "LnkShapes.h"
#include "LnkTestSupport.h"
#include "shell/lnk/LnkReader.h"
#include "shell/lnk/LnkRetarget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <atomic>
#include <thread>
#include <sstream>

namespace fs = std::filesystem;
using namespace lnktest;

namespace {

std::string run(const std::string& file)
{
    std::string cmd = std::string(PM_LNKINFO) + " '" + file + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// lnkinfo's lines minus those that describe the target, so what remains must not change. This
// lnkinfo (20181227) prints the header's file size under "Show Window value" and "Hot Key
// value", so those lines follow the target's size; the self-check compares the real fields.
bool targetLine(const std::string& l)
{
    static const char* keys[] = {"Show Window value", "Hot Key value", "time", "File size", "File attribute", "Drive type", "Drive serial", "Volume label",
                                 "Local path", "Network path", "Relative path", "link target identifier",
                                 "relative path string", "environment variables", "Environment variables",
                                 "Is directory", "archived", "Should be", "Is read-only", "Is hidden", "system",
                                 "Is normal", "Is compressed", "Is encrypted", "indexed", "sparse",
                                 "reparse", "temporary", "offline", "Is device", "virtual", "location information"};
    for (const char* k : keys)
        if (l.find(k) != std::string::npos)
            return true;
    return false;
}

std::string kept(const std::string& info)
{
    std::stringstream in(info), out;
    bool inSection = true;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l[0] != '\t' && l[0] != ' ')
            inSection = l.find("Link target identifier") == std::string::npos &&
                        l.find("Distributed link tracking") == std::string::npos &&
                        l.find("Special folder") == std::string::npos && l.find("Known folder") == std::string::npos;
        if (inSection && !targetLine(l) && l.find("\tShell item") == std::string::npos)
            out << l << "\n";
    }
    return out.str();
}

struct Job {
    std::string rel, before, after, target;
};

} // namespace

TEST(LnkLnkinfo, RetargetedFixturesShowTheNewTargetAndEverythingElseAsBefore)
{
    LNK_REQUIRE_FIXTURES();
    std::string dir = fs::temp_directory_path() / ("pm-lnkinfo-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::vector<Job> jobs;
    for (const std::string& rel : fixtureShortcuts()) {
        std::vector<uint8_t> b = readBytes(fixtureDir() + "/" + rel), out;
        Lnk_RetargetRequest rq;
        rq.shortcutPath = "C:\\Users\\u\\Desktop\\x.lnk";
        rq.newTarget = jobs.size() % 3 == 2 ? "\\\\nas\\share\\Moved\\target.txt" : "C:\\Moved\\Sub\\target.txt";
        rq.facts = fileFacts();
        if (!Lnk_retarget(b.data(), b.size(), rq, &out).ok)
            continue;
        Job j{rel, fixtureDir() + "/" + rel, dir + "/" + std::to_string(jobs.size()) + ".lnk", rq.newTarget};
        writeBytes(j.after, out);
        jobs.push_back(j);
    }
    ASSERT_GT(jobs.size(), 500u);
    // A few workers, not one thread per fixture: hundreds of lnkinfo processes at once would
    // only crowd a small machine.
    std::vector<std::pair<std::string, std::string>> outputs(jobs.size());
    std::atomic<size_t> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(2u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back([&] {
            for (size_t k; (k = next++) < jobs.size();)
                outputs[k] = {run(jobs[k].before), run(jobs[k].after)};
        });
    for (std::thread& t : workers)
        t.join();
    size_t network = 0;
    for (size_t i = 0; i < jobs.size(); ++i) {
        const auto& [before, after] = outputs[i];
        const Job& j = jobs[i];
        bool unc = j.target[0] == '\\';
        std::string want = (unc ? "Network path\t\t\t: " : "Local path\t\t\t: ") + j.target + "\n";
        // Links whose target lives in the environment block and that carry no LinkInfo show it there.
        std::string envWant = "Environment variables location\t: " + j.target + "\n";
        EXPECT_TRUE(after.find(want) != std::string::npos || after.find(envWant) != std::string::npos)
            << j.rel << "\n" << after;
        EXPECT_EQ(kept(before), kept(after)) << j.rel;
        network += unc;
    }
    EXPECT_GT(network, 0u);
    fs::remove_all(dir);
}

namespace {

std::string pylnkPath(const std::string& file, const char* codepage)
{
    std::string cmd = "/usr/bin/python3 -c \"import pylnk,sys; f=pylnk.file(); f.set_ascii_codepage('" +
                      std::string(codepage) + "'); f.open(sys.argv[1]); print(f.local_path or f.network_path or '')\" '" +
                      file + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

std::string runWith(const std::string& file, const char* codepage)
{
    std::string cmd = std::string(PM_LNKINFO) + " -c " + codepage + " '" + file + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

} // namespace

// Each shape of LnkShapes.h, written with the UTF-8 and with the CP932 code page on a drive
// table that knows nothing of the volume, read by lnkinfo in two code pages and by pylnk: all
// must give the new target (a mapped drive: the share's \\SERVER\share\rest).
TEST(LnkLnkinfo, EveryShapeReadsAsTheNewTargetInOtherReaders)
{
    LNK_REQUIRE_FIXTURES();
    std::string dir = fs::temp_directory_path() / ("pm-shapes-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (int cp : {CodePage_UTF8, CodePage_CP932}) {
        Cp932Scope scope;
        CodePage_select(cp);
        for (const ShapeCase& c : shapeCases()) {
            if (cp == CodePage_CP932 && !c.cp932Holds)
                continue;
            SCOPED_TRACE(std::string(c.name) + (cp == CodePage_CP932 ? " (CP932)" : " (UTF-8)"));
            std::string why;
            std::vector<uint8_t> out = shapeImage(c, &why);
            ASSERT_FALSE(out.empty()) << why;
            std::string file = dir + "/shape.lnk";
            writeBytes(file, out);
            std::string want = c.target;
            if (c.kind == ShapeMapped)
                want = std::string(c.shareUtf8) + want.substr(2);
            const char* key = c.kind == ShapeLocal || c.kind == ShapeFolder ? "Local path\t\t\t: " : "Network path\t\t\t: ";
            for (const char* lcp : {"windows-1252", "windows-932"}) {
                std::string info = runWith(file, lcp);
                EXPECT_NE(info.find(key + want + "\n"), std::string::npos) << lcp << "\n" << info;
                EXPECT_EQ(pylnkPath(file, lcp), want) << lcp;
            }
        }
    }
    fs::remove_all(dir);
}
