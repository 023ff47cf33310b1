// One listing on every host: the shared corpus of real-world shortcuts, copied flat onto the
// test's drive under the names corpus-listing.tsv gives them (tests/cli/CorpusListing.h), is
// listed by pathmend-cli and by the dialog on offscreen widgets; both must give each shortcut
// the target that file holds, and leave out the same ones. The Windows suite compares the
// dialog under Wine with the same file. PM_WRITE_CROSS_HOST=1 writes the file afresh from
// the CLI's listing (when the corpus changed); the dialog is still compared with it.
#include "MainDialogHarness.h"
#include "tests/cli/CorpusListing.h"
#include "tests/lnk/LnkTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>

namespace {
std::string slurpText(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The value of a string field in one line of JSON as pathmend-cli writes it (its escapes:
// \" \\ \/ \n \t \uXXXX), in UTF-8.
std::string jsonField(const std::string& line, const std::string& field)
{
    size_t at = line.find("\"" + field + "\":\"");
    if (at == std::string::npos)
        return {};
    std::string out;
    std::u16string units; // \uXXXX escapes in a row (a surrogate pair is two)
    auto flush = [&] {
        out += QString::fromStdU16String(units).toStdString();
        units.clear();
    };
    for (at += field.size() + 4; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && line[at + 1] == 'u') {
            units += char16_t(std::stoul(line.substr(at + 2, 4), nullptr, 16));
            at += 5;
            continue;
        }
        flush();
        if (line[at] != '\\') {
            out += line[at];
            continue;
        }
        char e = line[++at];
        out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
    }
    flush();
    return out;
}

// name -> target of each shortcut pathmend-cli lists in folder; *err gets what it reports.
std::map<std::string, std::string> cliListing(const std::filesystem::path& folder, std::string* err)
{
    const std::filesystem::path errFile = folder.parent_path() / "cli-stderr.txt";
    const std::string cmd =
        std::string("'") + PATHMEND_CLI + "' list --json '" + folder.string() + "' 2>'" + errFile.string() + "'";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    *err = slurpText(errFile.string());
    std::map<std::string, std::string> listed;
    for (const CorpusRow& r : CorpusListing_parse([&] {
             std::string tsv;
             size_t at = 0;
             while (at < out.size()) {
                 size_t end = out.find('\n', at);
                 std::string line = out.substr(at, end - at);
                 tsv += jsonField(line, "shortcut") + "\t\t" + jsonField(line, "target") + "\n";
                 at = end == std::string::npos ? out.size() : end + 1;
             }
             return tsv;
         }()))
        listed[r.name] = r.target;
    return listed;
}
} // namespace

class CorpusListingQtTest : public QObject {
    Q_OBJECT

private slots:
    void theCliAndTheDialogListTheCorpusAsTheSharedListingSays()
    {
        if (lnktest::fixtureDir().empty())
            QSKIP("shortcut fixtures are not present (../shared/fixtures/lnk-real)");
        // The process environment of a Wine session, which neither listing may take for the
        // environment the shortcuts were made in.
        setenv("USERPROFILE", "C:\\users\\wine", 1);
        setenv("windir", "C:\\windows", 1);
        setenv("ProgramFiles", "C:\\Program Files (x86)", 1);
        MainDialogHarness h;
        QVERIFY(h.open());
        const std::filesystem::path folder = h.services->drive.c / "corpus";
        std::filesystem::create_directories(folder);

        // The corpus copied flat, in the order of its paths.
        std::vector<std::string> sources = lnktest::fixtureShortcuts();
        std::sort(sources.begin(), sources.end());
        std::vector<CorpusRow> rows;
        for (size_t i = 0; i < sources.size(); ++i) {
            rows.push_back({CorpusListing_flatName(i + 1, sources[i]), sources[i], ""});
            std::filesystem::copy_file(std::filesystem::u8path(lnktest::fixtureDir() + "/" + sources[i]),
                                       folder / rows.back().name);
        }
        // The malformed ones the corpus holds (reported as unopenable, each in its own line)
        // stay out: the listing compared is that of shortcuts every host can read.
        std::string err;
        std::map<std::string, std::string> cli = cliListing(folder, &err);
        std::vector<CorpusRow> readable;
        for (CorpusRow& r : rows) {
            if (err.find("\\" + r.name + " ") != std::string::npos) {
                std::filesystem::remove(folder / r.name);
                continue;
            }
            r.target = cli.count(r.name) ? cli[r.name] : "";
            readable.push_back(r);
        }
        rows = std::move(readable);
        if (qEnvironmentVariableIntValue("PM_WRITE_CROSS_HOST"))
            std::ofstream(PM_CORPUS_LISTING, std::ios::binary) << CorpusListing_format(rows);

        // The CLI gives what the shared listing says: the same shortcuts (a corpus that changed
        // needs the file written afresh), the same targets.
        const std::string shared = CorpusListing_format(CorpusListing_parse(slurpText(PM_CORPUS_LISTING)));
        QCOMPARE(QString::fromStdString(CorpusListing_format(rows)), QString::fromStdString(shared));

        // The dialog lists the same entries.
        h.listFolder("C:\\corpus");
        QVERIFY2(h.boxes.empty(), qPrintable(h.boxTexts().join('|')));
        QStringList expected, listed = h.entries();
        for (const CorpusRow& r : CorpusListing_parse(shared))
            if (!r.target.empty())
                expected << u8(entry(r.name, r.target));
        expected.sort();
        listed.sort();
        QVERIFY(expected.size() > 100);
        QCOMPARE(listed, expected);
        unsetenv("USERPROFILE");
        unsetenv("windir");
        unsetenv("ProgramFiles");
    }
};

QTEST_MAIN(CorpusListingQtTest)
#include "corpus_listing_qt_test.moc"
