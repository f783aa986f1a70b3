// The simulated Mac's namespace builder, started by tests/macsim/macsim (which compiles it on
// first use). It does with system calls what would otherwise take dozens of processes, since
// the test suite starts the sandbox for every executable.
//
//   macsim-root HERE PROFILE MODEL CHIP USERNS CWD -- COMMAND...
//
// Safety: right after unshare every mount is made private, so nothing propagates to the real
// machine; the only writes before the chroot go to a tmpfs of our own; everything after the
// chroot resolves inside the overlay, so even an absolute symbolic link cannot lead outside.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

bool underCi() {
    const char* ci = std::getenv("CI");
    return ci && std::strcmp(ci, "true") == 0;
}

[[noreturn]] void cannotStart(const std::string& what, int err) {
    std::fprintf(stderr, "macsim: the simulated Mac cannot start here: %s: %s\n", what.c_str(),
                 std::strerror(err));
    if (underCi()) {
        std::fprintf(stderr, "macsim: CI=true: failing instead of skipping\n");
        std::_Exit(1);
    }
    std::fprintf(stderr, "macsim: skipping (exit 77)\n");
    std::_Exit(77);
}

// Not root, in a user namespace: the real machine's folders are not ours to add to, so a
// refused write means the sandbox cannot be built here rather than a fault of ours.
bool unprivileged = false;

[[noreturn]] void broken(const std::string& what, int err = 0) {
    if (unprivileged && (err == EACCES || err == EPERM)) cannotStart(what + " (not root)", err);
    if (err)
        std::fprintf(stderr, "macsim: set-up failed: %s: %s\n", what.c_str(), std::strerror(err));
    else
        std::fprintf(stderr, "macsim: set-up failed: %s\n", what.c_str());
    std::_Exit(1);
}

// Errors that say this machine does not let us build namespaces or mounts (not our fault).
bool refused(int err) {
    return err == EPERM || err == EACCES || err == EINVAL || err == ENOSYS || err == ENOSPC;
}

void doMount(const char* source, const std::string& target, const char* type, unsigned long flags,
             const std::string& data = {}) {
    if (::mount(source, target.c_str(), type, flags, data.empty() ? nullptr : data.c_str()) == 0) return;
    const int err = errno;
    const std::string what = std::string("mounting ") + (type ? type : "a bind") + " on " + target;
    if (refused(err)) cannotStart(what, err);
    broken(what, err);
}

void writeFile(const std::string& path, const std::string& text, mode_t mode = 0644) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) broken("writing " + path, errno);
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            broken("writing " + path, errno);
        }
        p += n;
        left -= size_t(n);
    }
    ::close(fd);
}

bool readFile(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out.append(buffer, size_t(n));
    }
    ::close(fd);
    return true;
}

void makeDirs(const std::string& path, mode_t mode = 0755) {
    std::string partial;
    size_t start = 0;
    while (start < path.size()) {
        size_t slash = path.find('/', start + 1);
        if (slash == std::string::npos) slash = path.size();
        partial = path.substr(0, slash);
        start = slash;
        if (partial.empty() || partial == "/") continue;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) broken("making " + partial, errno);
    }
}

void makeLink(const std::string& target, const std::string& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) broken("replacing " + path, errno);
    if (::symlink(target.c_str(), path.c_str()) != 0) broken("linking " + path, errno);
}

bool copyFile(const std::string& from, const std::string& to, mode_t mode = 0755) {
    std::string bytes;
    if (!readFile(from, bytes)) return false;
    writeFile(to, bytes, mode);
    return true;
}

// A path of the real machine with its links resolved, as far as it exists.
std::string canonical(std::string path) {
    std::string rest;
    for (;;) {
        char resolved[PATH_MAX];
        if (::realpath(path.c_str(), resolved)) {
            std::string base = resolved;
            if (base == "/") base.clear();
            return base + rest;
        }
        const size_t slash = path.rfind('/');
        if (slash == std::string::npos || path == "/") return path + rest;
        rest = path.substr(slash) + rest;
        path = slash == 0 ? std::string("/") : path.substr(0, slash);
    }
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}
std::string dirName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}
bool under(const std::string& path, const std::string& folder) {
    return path == folder || path.rfind(folder + "/", 0) == 0;
}

// Regular files below `dir`, recursively, without following links; sorted.
void listFiles(const std::string& dir, std::vector<std::string>& out) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = dir + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            listFiles(path, out);
        else if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) // a link: one fake under two names
            out.push_back(path);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
}

// The mount point that holds `path`, from this namespace's mount table.
std::string mountPointOf(const std::string& path) {
    std::string table;
    readFile("/proc/self/mountinfo", table);
    std::string best = "/";
    size_t pos = 0;
    while (pos < table.size()) {
        size_t end = table.find('\n', pos);
        if (end == std::string::npos) end = table.size();
        const std::string line = table.substr(pos, end - pos);
        pos = end + 1;
        // Fields: id parent major:minor root mount-point ...
        size_t field = 0, i = 0;
        std::string mp;
        while (i < line.size() && field < 5) {
            size_t j = line.find(' ', i);
            if (j == std::string::npos) j = line.size();
            if (field == 4) mp = line.substr(i, j - i);
            i = j + 1;
            ++field;
        }
        for (size_t k; (k = mp.find("\\040")) != std::string::npos;)
            mp.replace(k, 4, " ");
        if (!mp.empty() && under(path, mp) && mp.size() > best.size()) best = mp;
    }
    return best;
}

void writeIdMaps(uid_t uid, gid_t gid) {
    writeFile("/proc/self/setgroups", "deny");
    writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1");
    writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

const int forwarded[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

sigset_t handledSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGCHLD);
    for (int s : forwarded)
        sigaddset(&set, s);
    return set;
}

int statusCode(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

// Waits for `pid`, forwarding the usual termination signals to it; when `reapAll`, also reaps
// every other child (PID 1 inherits the orphans of the namespace). Returns the exit code.
int superviseChild(pid_t pid, bool reapAll) {
    const sigset_t set = handledSignals();
    for (;;) {
        siginfo_t info{};
        if (::sigwaitinfo(&set, &info) < 0) continue;
        if (info.si_signo != SIGCHLD) {
            ::kill(pid, info.si_signo);
            continue;
        }
        for (;;) {
            int status = 0;
            const pid_t done = ::waitpid(reapAll ? -1 : pid, &status, WNOHANG);
            if (done <= 0) break;
            if (done == pid) return statusCode(status);
        }
    }
}

pid_t spawn(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid < 0) broken("fork", errno);
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        std::fprintf(stderr, "macsim: %s: %s\n", argv[0], std::strerror(errno));
        std::_Exit(errno == ENOENT ? 127 : 126);
    }
    return pid;
}

struct Options {
    std::string here, profile, model, chip, cwd;
    bool userns = false;
    std::vector<std::string> command;
};

// The sandbox's PID 1: builds the root, enters it, runs the hooks and the command.
[[noreturn]] void sandbox(const Options& o) {
    // A tmpfs over an existing folder of this namespace, away from the paths the command needs.
    std::string t;
    for (const char* candidate : {"/mnt", "/media", "/srv", "/tmp"}) {
        struct stat st {};
        if (::lstat(candidate, &st) != 0 || !S_ISDIR(st.st_mode)) continue;
        if (under(o.cwd, candidate) || under(o.here, candidate) || under(o.command[0], candidate)) continue;
        t = candidate;
        break;
    }
    if (t.empty()) broken("no folder to mount the sandbox's tmpfs on");
    doMount("macsim", t, "tmpfs", 0, "mode=0755");
    std::vector<std::string> fakes;
    const std::string fakesDir = o.here + "/fakes";
    listFiles(fakesDir, fakes);
    const std::string root = t + "/root";
    // Until the chroot every path written lies on that tmpfs.
    for (const std::string& d : {t + "/upper", t + "/work", root})
        if (::mkdir(d.c_str(), 0755) != 0) broken("making " + d, errno);
    const std::string xattr = o.userns ? ",userxattr" : "";
    if (!o.userns) {
        doMount("macsim", root, "overlay", 0, "lowerdir=/,upperdir=" + t + "/upper,workdir=" + t + "/work");
    } else {
        // A user namespace may not take / whole as a lower layer (its submounts are locked to
        // it), so each top-level folder gets its own overlay; a folder that holds mounts of
        // the real machine stays empty. Not being root, the namespace's root may not add to
        // the real machine's folders either, so a layer of its own goes on top of them: the
        // folders the fakes and the state go into, and copies of the files tests rewrite.
        const std::string layer = t + "/layer";
        std::vector<std::string> own = {"/opt/macsim", "/var/macsim", "/etc/sudoers.d"};
        for (const std::string& fake : fakes)
            own.push_back(dirName(fake.substr(fakesDir.size())));
        for (const std::string& p : own)
            makeDirs(layer + canonical(p));
        for (const char* file : {"/etc/hosts", "/etc/passwd", "/etc/group"})
            copyFile(file, layer + file, 0644);
        DIR* d = ::opendir("/");
        if (!d) broken("reading /", errno);
        int n = 0;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string from = "/" + name, to = root + "/" + name;
            struct stat st {};
            if (::lstat(from.c_str(), &st) != 0) continue;
            if (S_ISLNK(st.st_mode)) {
                char target[4096];
                const ssize_t len = ::readlink(from.c_str(), target, sizeof target - 1);
                if (len <= 0) continue;
                target[len] = 0;
                if (::symlink(target, to.c_str()) != 0) broken("linking " + to, errno);
                continue;
            }
            if (!S_ISDIR(st.st_mode)) continue;
            if (::mkdir(to.c_str(), st.st_mode & 07777) != 0) broken("making " + to, errno);
            if (name == "proc" || name == "sys" || name == "dev") continue;
            const std::string k = "u" + std::to_string(++n);
            for (const std::string& dir : {t + "/upper" + k, t + "/work" + k})
                if (::mkdir(dir.c_str(), 0755) != 0) broken("making " + dir, errno);
            struct stat top {};
            const std::string lower = ::lstat((layer + from).c_str(), &top) == 0 && S_ISDIR(top.st_mode)
                                          ? layer + from + ":" + from
                                          : from;
            const std::string data =
                "lowerdir=" + lower + ",upperdir=" + t + "/upper" + k + ",workdir=" + t + "/work" + k + xattr;
            if (::mount("macsim", to.c_str(), "overlay", 0, data.c_str()) != 0 && errno != EINVAL)
                cannotStart("mounting an overlay of " + from, errno);
        }
        ::closedir(d);
    }

    // Needed paths that live on another mount than / get an overlay of their own.
    std::vector<std::string> overlaid;
    for (const std::string& p : {o.cwd, o.here, o.command[0]}) {
        if (p.empty() || p[0] != '/') continue;
        const std::string mp = mountPointOf(p);
        if (mp == "/" || under(mp, "/proc") || under(mp, "/sys") || under(mp, "/dev")) continue;
        if (std::find(overlaid.begin(), overlaid.end(), mp) != overlaid.end()) continue;
        overlaid.push_back(mp);
        const std::string n = std::to_string(overlaid.size());
        for (const std::string& d : {t + "/upper" + n, t + "/work" + n})
            if (::mkdir(d.c_str(), 0755) != 0) broken("making " + d, errno);
        doMount("macsim", root + mp, "overlay", 0,
                "lowerdir=" + mp + ",upperdir=" + t + "/upper" + n + ",workdir=" + t + "/work" + n + xattr);
    }

    // /dev: a tmpfs with the few devices a command needs, so nothing reaches the real /dev.
    doMount("macsim", root + "/dev", "tmpfs", 0, "mode=0755");
    struct Node {
        const char* name;
        unsigned major, minor;
    };
    for (const Node& n : {Node{"null", 1, 3}, Node{"zero", 1, 5}, Node{"full", 1, 7}, Node{"random", 1, 8},
                          Node{"urandom", 1, 9}, Node{"tty", 5, 0}}) {
        const std::string path = root + "/dev/" + n.name;
        if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(n.major, n.minor)) == 0) {
            ::chmod(path.c_str(), 0666);
            continue;
        }
        // Without the right to make device nodes (user namespace), bind the real ones.
        writeFile(path, "", 0666);
        doMount((std::string("/dev/") + n.name).c_str(), path, nullptr, MS_BIND);
    }

    // The display the starter asked for (its X socket and authority file), at the same paths.
    // Nothing else of the real machine is bound in.
    if (const char* binds = std::getenv("MACSIM_DISPLAY_BIND"); binds && *binds) {
        std::string list = binds;
        size_t start = 0;
        while (start <= list.size()) {
            size_t end = list.find('\n', start);
            if (end == std::string::npos) end = list.size();
            const std::string path = list.substr(start, end - start);
            start = end + 1;
            if (path.empty() || path[0] != '/') continue;
            const std::string target = root + path;
            struct stat st {};
            if (::lstat(target.c_str(), &st) != 0) {
                makeDirs(root + dirName(path));
                writeFile(target, "", 0600);
            }
            doMount(path.c_str(), target, nullptr, MS_BIND);
        }
        ::unsetenv("MACSIM_DISPLAY_BIND");
    }

    std::string cpuinfo;
    readFile("/proc/cpuinfo", cpuinfo);

    if (::chroot(root.c_str()) != 0) broken("chroot", errno);
    if (::chdir("/") != 0) broken("chdir /", errno);

    // ---- inside: every path below resolves within the overlay ----
    makeDirs("/dev/shm", 01777);
    ::chmod("/dev/shm", 01777);
    makeLink("/proc/self/fd", "/dev/fd");
    makeLink("/proc/self/fd/0", "/dev/stdin");
    makeLink("/proc/self/fd/1", "/dev/stdout");
    makeLink("/proc/self/fd/2", "/dev/stderr");

    // The fakes, linked in at their macOS paths; the real tool a fake hands work to is kept.
    makeDirs("/opt/macsim/real");
    makeDirs("/opt/macsim/sys");
    for (const std::string& fake : fakes) {
        const std::string target = fake.substr(fakesDir.size());
        makeDirs(dirName(target));
        std::string text;
        readFile(fake, text);
        if (text.find("/opt/macsim/real/") != std::string::npos)
            copyFile(target, "/opt/macsim/real/" + baseName(target));
        makeLink(fake, target);
    }
    makeLink(o.here + "/lib", "/opt/macsim/lib");

    // /proc of the new PID namespace, with the profile's chip as the processor's model name.
    doMount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC);
    // The kernel's settings behind /proc are the real machine's: read-only in here.
    for (const char* shared : {"/proc/sys", "/proc/sysrq-trigger"}) {
        if (::access(shared, F_OK) != 0) continue;
        doMount(shared, shared, nullptr, MS_BIND | MS_REC);
        doMount(nullptr, shared, nullptr,
                MS_BIND | MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC);
    }
    std::string mac;
    size_t pos = 0;
    while (pos < cpuinfo.size()) {
        size_t end = cpuinfo.find('\n', pos);
        if (end == std::string::npos) end = cpuinfo.size();
        std::string line = cpuinfo.substr(pos, end - pos);
        if (line.rfind("model name", 0) == 0) line = "model name\t: " + o.chip;
        mac += line + "\n";
        pos = end + 1;
    }
    writeFile("/opt/macsim/cpuinfo", mac);
    doMount("/opt/macsim/cpuinfo", "/proc/cpuinfo", nullptr, MS_BIND);

    // /sys of the new network namespace. /sys/class is a tmpfs of links into a second sysfs
    // mount (so "../../devices" inside a class still resolves), plus the profile's model as
    // the DMI product name.
    // Its devices are the real machine's: read-only.
    doMount("sysfs", "/sys", "sysfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC);
    doMount("sysfs", "/opt/macsim/sys", "sysfs", MS_RDONLY | MS_NOSUID | MS_NODEV | MS_NOEXEC);
    doMount("macsim", "/sys/class", "tmpfs", 0, "mode=0755");
    if (DIR* d = ::opendir("/opt/macsim/sys/class")) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == ".." || name == "dmi") continue;
            makeLink("/opt/macsim/sys/class/" + name, "/sys/class/" + name);
        }
        ::closedir(d);
    }
    makeDirs("/sys/class/dmi/id");
    writeFile("/sys/class/dmi/id/product_name", o.model + "\n", 0444);

    writeFile("/etc/macsim-sandbox", "");

    ::setenv("MACSIM", "1", 1);
    ::setenv("MACSIM_STATE", "/var/macsim", 1);
    ::setenv("MACSIM_PROFILE", o.profile.c_str(), 1);
    ::setenv("HOME", "/Users/tester", 1);
    // No real copy of a faked developer tool may answer on PATH (a real "docker system prune"
    // or "npm cache clean" would delete this machine's data, and a test that takes the fake
    // away must find nothing): each is removed from the overlay, and a folder of the outer
    // PATH where that is refused is left off PATH.
    const char* const faked[] = {"brew", "npm", "pip", "pip3", "xcrun", "qlmanage", "docker"};
    auto clearOf = [&](const std::string& dir, bool mayDrop) {
        for (const char* name : faked) {
            const std::string file = dir + "/" + name;
            struct stat info {};
            if (::lstat(file.c_str(), &info) != 0) continue;
            char target[PATH_MAX];
            const ssize_t n = ::readlink(file.c_str(), target, sizeof target - 1);
            if (n > 0 && std::string(target, size_t(n)).rfind(fakesDir + "/", 0) == 0) continue; // ours
            if (::unlink(file.c_str()) != 0 && mayDrop) return false;
        }
        return true;
    };
    std::string macPath = "/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin";
    for (const char* dir : {"/usr/local/bin", "/usr/bin", "/bin", "/usr/sbin", "/sbin"})
        clearOf(dir, false);
    const char* path = std::getenv("PATH");
    std::string outer = path ? path : "";
    for (size_t start = 0; start <= outer.size();) {
        size_t end = outer.find(':', start);
        if (end == std::string::npos) end = outer.size();
        const std::string dir = outer.substr(start, end - start);
        if (!dir.empty() && dir[0] == '/' && clearOf(dir, true)) macPath += ":" + dir;
        start = end + 1;
    }
    ::setenv("PATH", macPath.c_str(), 1);
    ::unsetenv("MACSIM_ROOT");

    // The set-up hooks, in name order, in one shell (each in a subshell of it).
    std::vector<std::string> hooks;
    if (DIR* d = ::opendir((o.here + "/setup.d").c_str())) {
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name.size() > 3 && name.compare(name.size() - 3, 3, ".sh") == 0)
                hooks.push_back(o.here + "/setup.d/" + name);
        }
        ::closedir(d);
    }
    std::sort(hooks.begin(), hooks.end());
    if (!hooks.empty()) {
        std::vector<std::string> args = {
            "/bin/bash", "-c",
            R"~(for h; do (. "$h") </dev/null || { echo "macsim: set-up failed: hook ${h##*/} exited with $?" >&2; exit 1; }; done)~",
            "macsim-setup"};
        args.insert(args.end(), hooks.begin(), hooks.end());
        if (superviseChild(spawn(args), true) != 0) std::_Exit(1);
    }

    if (::chdir(o.cwd.c_str()) != 0 && ::chdir("/") != 0) broken("chdir", errno);
    std::_Exit(superviseChild(spawn(o.command), true));
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 9 || std::strcmp(argv[7], "--") != 0) {
        std::fprintf(stderr, "usage: macsim-root HERE PROFILE MODEL CHIP USERNS CWD -- COMMAND...\n");
        return 2;
    }
    Options o;
    o.here = argv[1];
    o.profile = argv[2];
    o.model = argv[3];
    o.chip = argv[4];
    o.userns = std::strcmp(argv[5], "1") == 0;
    o.cwd = argv[6];
    for (int i = 8; i < argc; ++i)
        o.command.emplace_back(argv[i]);

    if (const char* deny = std::getenv("MACSIM_TEST_DENY"); deny && *deny)
        cannotStart("namespaces refused (MACSIM_TEST_DENY)", EPERM);

    const uid_t uid = ::getuid();
    unprivileged = uid != 0;
    const gid_t gid = ::getgid();
    if (o.userns) {
        if (::unshare(CLONE_NEWUSER) != 0) cannotStart("making a user namespace", errno);
        writeIdMaps(uid, gid);
    }
    if (::unshare(CLONE_NEWNS | CLONE_NEWPID | CLONE_NEWNET) != 0)
        cannotStart("making the namespaces", errno);
    // Before anything else: no mount of ours may ever propagate to the real machine.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        broken("making mounts private", errno);

    const sigset_t set = handledSignals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
    const pid_t child = ::fork();
    if (child < 0) broken("fork", errno);
    if (child == 0) {
        // The whole namespace goes when this starter goes (a test runner's time limit).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        sandbox(o);
    }
    return superviseChild(child, false);
}
