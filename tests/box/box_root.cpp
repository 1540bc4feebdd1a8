/*
 * Makes a throwaway root folder under /tmp, fills it with the files a test needs, runs one program
 * at a time or several inside it under chroot, and collects what they print and how they end.
 * start() copies the program in and forks; the child sets up its output, mounts and system call
 * filter before exec, while the parent gets a Process that owns the pid and the reading end of the
 * pipe. run() is start() followed by finish(). The tmpfs folders and missing system calls are kept
 * in the BoxRoot and read only by start(), so they must be set before it.
 */
#include "box_root.h"

#include <cerrno>
#include <cstddef>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace tkbox {

namespace {

const char* kQemu = "/usr/bin/qemu-ppc-static";

std::string programFile(Build build, const std::string& program)
{
    return std::string(TK_BOX_OUT) + "/" + buildName(build) + "/" + program;
}

// A seccomp filter that answers ENOSYS to the listed calls and lets every other one pass.
void denySyscalls(const std::vector<int>& numbers)
{
    std::vector<sock_filter> prog;
    prog.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
    // Two instructions per number: on a match the jump falls through to the ENOSYS return,
    // otherwise it skips that one. Two numbers give 1 + 2 * 2 + 1 = 6 instructions.
    for (int nr : numbers) {
        prog.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 1));
        prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS));
    }
    prog.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog fprog = {static_cast<unsigned short>(prog.size()), prog.data()};
    ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog);
}

// For the forked child only. Standard error is already the pipe there, so the message ends up in
// RunResult::output next to status 127. _exit keeps the child from running the exit handlers and
// flushing the stdio buffers it inherited from the test.
[[noreturn]] void childFail(const char* what)
{
    std::string msg = std::string("box test runner: ") + what + ": " + std::strerror(errno) + "\n";
    (void)!::write(2, msg.data(), msg.size());
    _exit(127);
}

}  // namespace

// These names are also the folder names programFile() looks in, so changing one moves where the
// programs are expected.
const char* buildName(Build b)
{
    switch (b) {
    case Build::Host: return "host";
    case Build::ReceiverSim: return "receiver-sim";
    default: return "receiver";
    }
}

void PrintTo(Build b, std::ostream* os) { *os << buildName(b); }

// Without the hyphen of "receiver-sim", since GoogleTest takes only letters, digits and
// underscores in a parameter's name.
std::string buildTestName(Build b)
{
    switch (b) {
    case Build::Host: return "Host";
    case Build::ReceiverSim: return "ReceiverSim";
    default: return "Receiver";
    }
}

std::string patternBytes(size_t size, unsigned seed)
{
    // A xorshift generator whose top byte is taken at each step. The same seed gives the same
    // bytes, and a shorter result is a prefix of a longer one; tests rely on this to recompute the
    // expected flash content.
    std::string out(size, '\0');
    uint32_t x = 2463534242u ^ (seed * 2654435761u);
    for (size_t i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        out[i] = static_cast<char>(x >> 24);
    }
    return out;
}

std::string withCramfsHead(std::string bytes, uint32_t size)
{
    if (size == 0)
        size = static_cast<uint32_t>(bytes.size());
    const uint32_t fields[] = {0x28cd3d45, size};
    // Most significant byte first: i = 0 stores fields[0] >> 24, i = 5 stores fields[1] >> 16.
    // Input shorter than 8 bytes keeps its length and gets only part of the head.
    for (size_t i = 0; i < 8 && i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(fields[i / 4] >> (8 * (3 - i % 4)));
    return bytes;
}

std::string progressLines(const char* tag, std::initializer_list<int> percents, const char* suffix)
{
    std::string out;
    for (int p : percents) {
        std::string n = std::to_string(p);
        // Pads the number to three columns: 2 becomes "  2" and 100 stays. The size test keeps the
        // unsigned subtraction from wrapping for longer numbers. With a two-letter tag and no
        // suffix a line has 13 bytes, which er_test.cpp counts on.
        out += std::string("--- ") + tag + " " + std::string(n.size() < 3 ? 3 - n.size() : 0, ' ') + n + " %" +
               suffix + "\n";
    }
    return out;
}

BoxRoot::BoxRoot()
{
    char tmpl[] = "/tmp/tk-boxroot-XXXXXX";
    if (!::mkdtemp(tmpl))
        throw std::runtime_error("mkdtemp failed");
    root_ = tmpl;
    // mkdtemp creates the folder with mode 0700; this opens it to other users for reading and
    // entering.
    fs::permissions(root_, fs::perms(0755));
    for (const char* dir : {"/dev/mtd", "/dev/dbox", "/tmp", "/etc/tksim", "/mnt/usb", "/usr/bin"})
        fs::create_directories(root_ + dir);
    fs::permissions(root_ + "/tmp", fs::perms(01777));
}

BoxRoot::~BoxRoot()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

std::string BoxRoot::unavailable(Build build)
{
    if (::geteuid() != 0)
        return "the box programs run in a chroot, which needs root";
    // bk stands for the whole build; the other programs are not looked for.
    if (!fs::exists(programFile(build, "bk")))
        return "the " + std::string(buildName(build)) + " build of the box programs is missing";
    if (build != Build::Host && !fs::exists(kQemu))
        return std::string(kQemu) + " is missing (package qemu-user-static)";
    return {};
}

void BoxRoot::write(const std::string& boxPath, const std::string& bytes) const
{
    // Box paths start with a slash, as hostPath() simply joins them to the root. An existing file
    // is truncated in place, so a hard link to it, such as /dev/mtd/3 in er_test.cpp, shows the
    // new bytes too.
    fs::create_directories(fs::path(hostPath(boxPath)).parent_path());
    std::ofstream f(hostPath(boxPath), std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f)
        throw std::runtime_error("cannot write " + hostPath(boxPath));
}

std::string BoxRoot::read(const std::string& boxPath) const
{
    // A missing file reads as an empty string; use exists() to tell the two apart.
    std::ifstream f(hostPath(boxPath), std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

bool BoxRoot::exists(const std::string& boxPath) const { return fs::exists(hostPath(boxPath)); }

void BoxRoot::remove(const std::string& boxPath) const { fs::remove_all(hostPath(boxPath)); }

void BoxRoot::installShell() const
{
    fs::create_directories(hostPath("/bin"));
    fs::copy_file("/bin/busybox", hostPath("/bin/busybox"), fs::copy_options::overwrite_existing);
    // The link target is relative, so it resolves from outside the box as well as after chroot. An
    // existing link makes create_symlink throw: call this once per box.
    for (const char* tool : {"sh", "cp", "rm"})
        fs::create_symlink("busybox", hostPath(std::string("/bin/") + tool));
}

void BoxRoot::makeFolder(const std::string& boxPath) const { fs::create_directories(hostPath(boxPath)); }

void BoxRoot::install(Build build, const std::string& program, const std::string& boxPath) const
{
    fs::create_directories(fs::path(hostPath(boxPath)).parent_path());
    fs::copy_file(programFile(build, program), hostPath(boxPath), fs::copy_options::overwrite_existing);
    fs::permissions(hostPath(boxPath), fs::perms(0755));
}

BoxRoot::Process BoxRoot::start(Build build, const std::string& program, const std::vector<std::string>& args,
                                const std::vector<std::string>& qemuArgs)
{
    const std::string inBox = "/usr/bin/" + program;
    fs::copy_file(programFile(build, program), hostPath(inBox), fs::copy_options::overwrite_existing);
    std::vector<std::string> argv;
    if (build != Build::Host) {
        fs::copy_file(kQemu, hostPath("/usr/bin/qemu-ppc-static"), fs::copy_options::skip_existing);
        argv = {"/usr/bin/qemu-ppc-static", "-cpu", "405"};
        argv.insert(argv.end(), qemuArgs.begin(), qemuArgs.end());
    }
    argv.push_back(inBox);
    argv.insert(argv.end(), args.begin(), args.end());
    // Pointers into the strings of argv, which must not change from here on; execve needs the
    // closing null.
    std::vector<char*> cargv;
    for (auto& a : argv)
        cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::pair<std::string, std::string>> mounts;
    // Host paths, because the child mounts before it enters the chroot. 64 KiB becomes
    // "size=64k,mode=1777".
    for (const auto& t : tmpfs_)
        mounts.push_back({hostPath(t.boxPath), "size=" + std::to_string(t.kib) + "k,mode=1777"});

    int pipefd[2];
    // Close-on-exec keeps the program from holding the pipe's reading end itself; otherwise it
    // would still have a reader after stopReading(). The copies made by dup2 stay open.
    if (::pipe2(pipefd, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    pid_t pid = ::fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::dup2(pipefd[1], 2);
        // Opened before chroot, as the box has no /dev/null of its own.
        int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        if (!mounts.empty()) {
            if (::unshare(CLONE_NEWNS) != 0)
                childFail("unshare");
            // Without this a shared mount tree would pass the tmpfs mounts on to the machine's own
            // namespace.
            if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                childFail("mount private");
            for (const auto& [where, options] : mounts)
                if (::mount("tmpfs", where.c_str(), "tmpfs", 0, options.c_str()) != 0)
                    childFail("mount tmpfs");
        }
        if (::chroot(root_.c_str()) != 0 || ::chdir("/") != 0)
            childFail("chroot");
        char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), nullptr};
        // Last step before exec, so the setup above runs unfiltered; the filter stays in force
        // across execve.
        if (!missingSyscalls_.empty())
            denySyscalls(missingSyscalls_);
        ::execve(cargv[0], cargv.data(), env);
        childFail("exec");
    }
    ::close(pipefd[1]);
    return Process(pid, pipefd[0]);
}

RunResult BoxRoot::run(Build build, const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& qemuArgs)
{
    return start(build, program, args, qemuArgs).finish();
}

BoxRoot::Process::Process(Process&& other) noexcept : pid_(other.pid_), fd_(other.fd_), output_(std::move(other.output_))
{
    // The moved-from object must neither kill the program nor close the pipe that the new one now
    // owns.
    other.pid_ = -1;
    other.fd_ = -1;
}

BoxRoot::Process::~Process()
{
    // The test matters: kill with pid -1 would signal every process it may reach. waitpid then
    // reaps the killed child.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0)
        ::close(fd_);
}

bool BoxRoot::Process::readSome(int timeoutMs)
{
    if (fd_ < 0)
        return false;
    pollfd p = {fd_, POLLIN, 0};
    // A timeout and a failed poll both count as still open; false means that the pipe has ended.
    if (::poll(&p, 1, timeoutMs) <= 0)
        return true;  // nothing yet
    char buf[65536];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
        ::close(fd_);
        fd_ = -1;
        return false;
    }
    output_.append(buf, static_cast<size_t>(n));
    return true;
}

bool BoxRoot::Process::readUntil(const std::string& text, int seconds)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (output_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || !readSome(100))
            return output_.find(text) != std::string::npos;
    }
    return true;
}

void BoxRoot::Process::signal(int sig) const
{
    if (pid_ > 0)
        ::kill(pid_, sig);
}

void BoxRoot::Process::stopReading()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

RunResult BoxRoot::Process::finish(int seconds)
{
    // One deadline covers both reading and waiting. Reading comes first, since a program facing a
    // full pipe would block and never end.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (fd_ >= 0 && std::chrono::steady_clock::now() < deadline)
        readSome(100);
    RunResult r;
    int st = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(pid_, &st, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        ::usleep(20000);
    if (ended == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &st, 0);
    }
    // The child is reaped and its pid may be reused, so the destructor must not signal it.
    pid_ = -1;
    // SIGTERM (15) gives 143, and a program killed at the deadline gives 128 + 9 = 137.
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    r.output = output_;
    return r;
}

}  // namespace tkbox
