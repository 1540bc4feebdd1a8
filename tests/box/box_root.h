// A box root folder for running the box programs on this machine: the receiver's paths
// (/dev/mtd/N, /dev/dbox/fp0, /tmp, /etc/tksim) as regular files and folders, entered with
// chroot in a mount namespace of its own. The host build runs there directly, the receiver
// build under a static qemu-ppc -cpu 405 copied into the root. Needs root.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace tkbox {

// Host: this machine, `sim` backend. ReceiverSim: the receiver's code with the `sim`
// backend, under qemu. Receiver: the shipped receiver programs (real device requests).
enum class Build { Host, ReceiverSim, Receiver };
const char* buildName(Build b);
// Test names and messages show the build by name.
void PrintTo(Build b, std::ostream* os);
// "Host", "ReceiverSim", "Receiver": the build in a test's name.
std::string buildTestName(Build b);

// Name generators for parameterised tests: by build, and by (build, case with a `name`).
struct ByBuild {
    template <class Info>
    std::string operator()(const Info& info) const { return buildTestName(info.param); }
};
struct ByBuildAndCase {
    template <class Info>
    std::string operator()(const Info& info) const
    {
        return buildTestName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    }
};

// Bytes of a deterministic, non-repeating pattern.
std::string patternBytes(size_t size, unsigned seed);

// `bytes` with a big-endian cramfs superblock's magic and size field (`size`, or the length
// of `bytes` when 0) over their first 8 bytes: an image as far as er looks into it.
std::string withCramfsHead(std::string bytes, uint32_t size = 0);

// Progress lines "--- TAG  42 %" + `suffix`, one per percentage, each ended by LF.
std::string progressLines(const char* tag, std::initializer_list<int> percents, const char* suffix = "");

struct RunResult {
    int status = -1;       // exit status, or 128 + signal
    std::string output;    // standard output and standard error together, as 2>&1
};

class BoxRoot {
public:
    BoxRoot();
    ~BoxRoot();
    BoxRoot(const BoxRoot&) = delete;
    BoxRoot& operator=(const BoxRoot&) = delete;

    // Why the box programs cannot run here, or empty when they can.
    static std::string unavailable(Build build);

    std::string hostPath(const std::string& boxPath) const { return root_ + boxPath; }
    void write(const std::string& boxPath, const std::string& bytes) const;
    std::string read(const std::string& boxPath) const;
    bool exists(const std::string& boxPath) const;
    void remove(const std::string& boxPath) const;
    void makeFolder(const std::string& boxPath) const;
    // Copies a box program of the given build to a path in the box (made executable).
    void install(Build build, const std::string& program, const std::string& boxPath) const;
    // The machine's static busybox as the box's /bin/sh, cp and rm, for programs that run
    // shell commands.
    void installShell() const;
    // System calls that programs started from now on find missing (ENOSYS), as on a kernel
    // that predates them. Numbers of this machine's calls: the receiver's code runs under
    // qemu, which passes its calls on.
    void withoutSyscalls(std::vector<int> numbers) { missingSyscalls_ = std::move(numbers); }
    // A small tmpfs over a box folder, only inside the program's own mount namespace.
    void mountTmpfs(const std::string& boxPath, unsigned kib) { tmpfs_.push_back({boxPath, kib}); }

    class Process {
    public:
        Process(int pid, int fd) : pid_(pid), fd_(fd) {}
        Process(Process&& other) noexcept;
        ~Process();
        // Reads output until it holds `text`; false when the program ended or time ran out.
        bool readUntil(const std::string& text, int seconds = 60);
        // Reads the rest (if still reading) and waits for the end (killed after `seconds`).
        RunResult finish(int seconds = 120);
        const std::string& output() const { return output_; }
        // Sends `sig` to the program.
        void signal(int sig) const;
        // Stops reading and closes the reading end, as a terminal that has gone: the
        // program's next line finds no reader.
        void stopReading();

    private:
        bool readSome(int timeoutMs);
        int pid_;
        int fd_;
        std::string output_;
    };

    // Starts the program (box/<build>/<name>) as /usr/bin/<name> with the given arguments
    // (not in /tmp, which a test may cover with a small tmpfs).
    // `qemuArgs` go to qemu-ppc before the program (receiver build only).
    Process start(Build build, const std::string& program, const std::vector<std::string>& args = {},
                  const std::vector<std::string>& qemuArgs = {});
    RunResult run(Build build, const std::string& program, const std::vector<std::string>& args = {},
                  const std::vector<std::string>& qemuArgs = {});

private:
    std::string root_;
    struct Tmpfs {
        std::string boxPath;
        unsigned kib;
    };
    std::vector<Tmpfs> tmpfs_;
    std::vector<int> missingSyscalls_;
};

}  // namespace tkbox
