// An SMB client holding a file of the test server's share open (smb_hold.py, through
// python3-samba), as a Windows program holds a document: started with the access, sharing and
// oplock given, it answers whether the server granted the open, and later writes a line through
// its handle and says whether the write went through.
#pragma once
#include "tests/shares/SambaServer.h"

#include <cstdio>
#include <string>

class CSmbHold {
public:
    // name: the file's path in the share (backslashes); access and sharing in hexadecimal.
    CSmbHold(const CSambaServer& server, const std::string& name, const char* access, const char* sharing,
             const char* oplock)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) // no other child holds them
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            execl("/usr/bin/python3", "python3", PM_SMB_HOLD, server.conf.c_str(), "pm", name.c_str(),
                  SambaServer_user.c_str(), SambaServer_password.c_str(), access, sharing, oplock,
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        m_in = fdopen(in[1], "w");
        m_out = fdopen(out[0], "r");
        m_granted = line();
    }
    ~CSmbHold()
    {
        if (m_in)
            fclose(m_in);
        if (m_out)
            fclose(m_out);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    // "held", or "refused <NTSTATUS>".
    const std::string& granted() const { return m_granted; }
    // Writes text through the handle at offset 0, then closes it: "wrote" or "write failed <NTSTATUS>".
    std::string write(const std::string& text)
    {
        fprintf(m_in, "%s\n", text.c_str());
        fflush(m_in);
        return line();
    }

private:
    pid_t m_pid = -1;
    FILE* m_in = nullptr;
    FILE* m_out = nullptr;
    std::string m_granted;

    std::string line()
    {
        char buf[256];
        if (!m_out || !fgets(buf, sizeof buf, m_out))
            return "(no answer)";
        std::string s = buf;
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        return s;
    }
};
