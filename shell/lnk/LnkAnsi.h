// The code-page ("ANSI") text inside shortcut files, apart from the active code page.
//
// Windows writes these fields in its ANSI code page, never in UTF-8, and adds a Unicode copy
// where it has one to add. Our writer's ANSI code page is CP932 whenever the host can convert
// it (the code page of the systems this program serves; on a CP932 host it is also the active
// one), else plain ASCII; on a UTF-8 host whose foreign-shortcut setting is Windows-1252 it is
// Windows-1252, so that ANSI-only readers on Western systems read accented names whole. Text that code page cannot hold exactly is written as Windows'
// WideCharToMultiByte writes it: every UTF-16 unit it lacks becomes '?', and the Unicode copy
// carries the truth.
//
// Foreign shortcuts' ANSI text, read on a host whose active code page is UTF-8, is decoded in a
// configurable code page (Lnk_setForeignCodePage in LnkReader.h, CP932 unless set): 932 and 1252 are known,
// any other value decodes only ASCII.
#pragma once
#include <string>

namespace lnk {

enum { kCodePageAscii = 20127, kCodePage932 = 932, kCodePage1252 = 1252 };

bool isAscii(const std::u16string& w);
bool isAscii(const std::string& s);
// The code page our writer uses for ANSI fields.
int writerCodePage();
// While it lives, this thread's writer uses codePage (932 or 1252; 0 changes nothing): a
// shortcut written for a Wine prefix gets its ANSI fields in the prefix's own code page, the
// one Wine reads them in.
class WriterCodePageScope {
public:
    explicit WriterCodePageScope(int codePage);
    ~WriterCodePageScope();
    WriterCodePageScope(const WriterCodePageScope&) = delete;
    WriterCodePageScope& operator=(const WriterCodePageScope&) = delete;

private:
    int m_saved;
};
// The code page ANSI text of files is read in: the active one on a CP932 host, else the
// foreign-shortcut setting.
int readerCodePage();
// Whether the host vouches for ANSI text read in readerCodePage(): a CP932 host, or a UTF-8 one
// on a system whose own code page is CP932 (Lnk_setSystemCp932). Elsewhere non-ASCII ANSI text
// is a guess that a UTF-16 name must confirm.
bool ansiVouched();
// Exact conversions in the given code page; false when a character has no exact form.
bool toAnsi(const std::u16string& w, int codePage, std::string* out);
bool fromAnsi(const std::string& s, int codePage, std::u16string* out);
// The writer's ANSI form of w: exact when it can be, else with '?' for each unit it lacks.
// *exact (optional) tells which.
std::string writerAnsi(const std::u16string& w, bool* exact = nullptr);

} // namespace lnk
