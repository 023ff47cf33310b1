// The system's message texts for Windows status codes, on a host that has none of its own: the
// texts Windows gives for the codes this program can meet, ending in CR LF as Windows' do.
#pragma once

// The text for status (a Win32 error, or an HRESULT of facility Win32), or null.
const char* PosixMessages_text(long status);
