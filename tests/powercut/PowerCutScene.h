// The power-cut suite's scene: shortcuts in three folders of drive D:, which is the power-cut
// disk (PowerCutDisk.h) mounted through FUSE, to targets on C:, an ordinary folder, that all
// moved from C:\old to C:\new; the state folder (XDG_STATE_HOME) on D: too. The second folder's
// shortcuts belong to nobody, mode 0640, with an attribute of their own, all of which a rewrite
// must keep. Each run of pathmend-cli mounts the disk afresh (a boot) and unmounts it after the
// run, leaving it as a power failure then, or at the cut, leaves it.
#pragma once
#include "platform/posix/PosixNewShortcut.h"
#include "tests/posix/OtherUser.h"
#include "tests/posix/TempDrive.h"
#include "tests/powercut/PowerCutMount.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

struct PowerCut_Run {
    int status; // the exit status, or 128 + the signal that ended it
    std::string out, err;
    bool cut = false; // whether the run reached the flush it was to be cut at
    size_t flushes = 0;
    std::string said() const { return "exit " + std::to_string(status) + ": " + out + err; }
};

// A shortcut of the scene: where it lies on the disk, its two images and the metadata it keeps.
struct PowerCut_Link {
    std::string path; // "links/f0/s0.lnk"
    std::string oldImage, newImage;
    PowerCut_Meta meta;
};

class CPowerCutScene {
public:
    TempDrive drive;
    std::filesystem::path mountpoint = drive.root / "disk";
    CPowerCutDisk seed;
    std::vector<PowerCut_Link> links;
    std::string stateFolder; // the journal's folder on the disk

    // stateBelowMount: XDG_STATE_HOME on the disk; stateThere: whether its pathmend folder is
    // there before the first run.
    CPowerCutScene(int perFolder, const std::string& stateBelowMount, bool stateThere)
        : stateFolder(stateBelowMount + "/pathmend"), m_stateHome((mountpoint / stateBelowMount).string())
    {
        std::filesystem::create_directories(mountpoint);
        std::filesystem::create_directory_symlink(mountpoint, drive.root / "prefix" / "dosdevices" / "d:");
        PosixFs_reload();
        if (stateThere)
            seed.makePath(stateFolder, S_IFDIR | 0700);
        for (int f = 0; f < 3; ++f)
            for (int i = 0; i < perFolder; ++i)
                addLink(f, "f" + std::to_string(f) + "\\s" + std::to_string(i));
        seed.settle();
    }

    // Runs pathmend-cli with args on disk, cut at flush cutAt (0: never). flushes: what each
    // flush of the run was.
    PowerCut_Run run(CPowerCutDisk* disk, const std::vector<std::string>& args, int cutAt = 0,
                     PowerCut_CutKind kind = PowerCut_FlushedOnly, std::vector<std::string>* flushes = nullptr)
    {
        CPowerCutMount mount(disk, mountpoint.string());
        if (!mount.mounted())
            return {-1, "", mount.why()};
        mount.cutAtFlush(cutAt);
        PowerCut_Run r = start(args);
        r.cut = mount.cutMade();
        const std::vector<std::string> made = mount.flushes();
        r.flushes = made.size();
        if (flushes)
            *flushes = made;
        mount.unmount(kind);
        return r;
    }

    // The new images, from a clean fix of the seed with args and a cut after it; false, with
    // why, when it did not leave every shortcut changed into a shortcut.
    bool learnNewImages(const std::vector<std::string>& fix, CPowerCutDisk* fixed, std::string* why)
    {
        *fixed = seed;
        PowerCut_Run r = run(fixed, fix);
        for (PowerCut_Link& l : links) {
            const PowerCut_Node* n = fixed->node(fixed->at(l.path));
            if (!n || n->data == l.oldImage || n->data.compare(0, 4, std::string("L\0\0\0", 4)) != 0) {
                *why = l.path + " is not a new shortcut after a clean fix and a cut after it; it said " + r.said();
                return false;
            }
            l.newImage = n->data;
        }
        *why = r.said();
        return r.status == 0;
    }

private:
    // The shortcut links\rel.lnk to C:\old\rel.txt, both targets there ("f0\s1").
    void addLink(int folder, const std::string& rel)
    {
        std::string slashed = rel;
        slashed[slashed.find('\\')] = '/';
        drive.file("old/" + slashed + ".txt", rel);
        drive.file("new/" + slashed + ".txt", rel);
        PowerCut_Link link;
        link.path = "links/" + slashed + ".lnk";
        std::vector<uint8_t> bytes;
        Lnk_Status st = PosixNewShortcut_image("D:\\links\\" + rel + ".lnk", "C:\\old\\" + rel + ".txt", {}, &bytes);
        EXPECT_TRUE(st.ok) << st.message;
        link.oldImage.assign(bytes.begin(), bytes.end());
        const PowerCut_Ino ino = seed.makePath(link.path, S_IFREG | (folder == 1 ? 0640 : 0644), link.oldImage);
        if (folder == 1) {
            const uid_t uid = OtherUser_uid;
            const gid_t gid = OtherUser_gid;
            seed.setMeta(ino, nullptr, &uid, &gid, nullptr);
            seed.setXattr(ino, "user.origin", "kept " + rel, 0);
        }
        link.meta = seed.node(ino)->meta;
        links.push_back(link);
    }

    // Standard output goes to a terminal, as for a person watching, so that each line is out
    // as it is printed and a cut shows what the run had said by then; standard error to a file.
    PowerCut_Run start(const std::vector<std::string>& args)
    {
        const std::filesystem::path err = drive.root / "err.txt";
        setenv("XDG_STATE_HOME", m_stateHome.c_str(), 1);
        std::vector<char*> argv = {const_cast<char*>(PATHMEND_CLI)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int terminal = -1, screen = -1;
        struct termios raw;
        if (openpty(&terminal, &screen, nullptr, nullptr, nullptr) != 0 || tcgetattr(screen, &raw) != 0)
            return {-1, "", "no terminal"};
        cfmakeraw(&raw);
        tcsetattr(screen, TCSANOW, &raw);
        pid_t pid = fork();
        if (pid == 0) {
            // A low limit of open files makes a fix commit its saves in groups of 20.
            struct rlimit files = {208, 208};
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (setrlimit(RLIMIT_NOFILE, &files) != 0 || e < 0 || dup2(screen, 1) < 0 || dup2(e, 2) < 0)
                _exit(126);
            close(terminal);
            execv(PATHMEND_CLI, argv.data());
            _exit(127);
        }
        close(screen);
        PowerCut_Run r = {-1, "", ""};
        char buf[4096];
        for (ssize_t n; (n = read(terminal, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR);)
            r.out.append(buf, size_t(n > 0 ? n : 0));
        close(terminal);
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.err = slurp(err);
        return r;
    }

    std::string m_stateHome;
};
