// The choice of the active code page at start-up, from the locale's codeset: CP932 for the
// Shift_JIS family, UTF-8 for everything else.
#pragma once

int QtHost_codePageOfCodeset(const char* codeset);
void QtHost_selectCodePage();
