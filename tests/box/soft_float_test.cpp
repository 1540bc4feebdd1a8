// The receiver's CPU has no FPU: its programs may compute with floating point only in
// software. A program of doubles runs under qemu-ppc -cpu 405, and no receiver program
// holds an FPU instruction (a 405 ends it with SIGILL, status 132).
#include "box_root.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

namespace fs = std::filesystem;

namespace tkbox {
namespace {

const char kObjdump[] = "/usr/bin/powerpc-linux-gnu-objdump";

// The mnemonics of the floating-point unit: every one beginning with "f", the loads and
// stores of its registers and the moves to and from its status register.
bool isFpuInstruction(const std::string& mnemonic)
{
    if (mnemonic.empty())
        return false;
    if (mnemonic[0] == 'f')
        return true;
    for (const char* prefix : {"lf", "stf", "mffs", "mtfs", "mcrfs"})
        if (mnemonic.rfind(prefix, 0) == 0)
            return true;
    return false;
}

// "addr:\tbytes\tmnemonic operands" lines of objdump -d; the FPU instructions among them.
std::vector<std::string> fpuInstructions(const fs::path& program)
{
    std::vector<std::string> found;
    const std::string command = std::string(kObjdump) + " -d '" + program.string() + "'";
    FILE* out = ::popen(command.c_str(), "r");
    if (!out)
        return {"objdump did not start"};
    char line[512];
    while (std::fgets(line, sizeof line, out)) {
        std::istringstream fields(line);
        std::string address, bytes, instruction;
        if (!std::getline(fields, address, '\t') || !std::getline(fields, bytes, '\t') ||
            !std::getline(fields, instruction))
            continue;
        std::istringstream words(instruction);
        std::string mnemonic;
        words >> mnemonic;
        if (isFpuInstruction(mnemonic))
            found.push_back(address + " " + instruction);
    }
    if (::pclose(out) != 0)
        found.push_back("objdump failed");
    return found;
}

TEST(ReceiverFloatingPoint, MnemonicsOfTheFpu)
{
    for (const char* m : {"lfd", "stfd", "fadd", "fmul", "fctiwz", "mffs", "mtfsf", "lfs", "stfs", "fmr", "fcmpu",
                          "frsp", "fdiv", "fsub", "fneg", "fabs", "stfiwx", "lfdu", "mtfsb1", "mcrfs", "fmadd"})
        EXPECT_TRUE(isFpuInstruction(m)) << m;
    for (const char* m : {"lwz", "stw", "mflr", "mfcr", "mtcrf", "lbz", "stmw", "addi", "cntlzw", "mulhwu", ".long"})
        EXPECT_FALSE(isFpuInstruction(m)) << m;
}

TEST(ReceiverFloatingPoint, ADoubleProgramRunsOnA405)
{
    if (auto why = BoxRoot::unavailable(Build::ReceiverSim); !why.empty())
        GTEST_SKIP() << why;
    BoxRoot box;
    const RunResult r = box.run(Build::ReceiverSim, "float_probe");
    EXPECT_EQ(r.status, 0) << r.output;  // 132: SIGILL, 1: a wrong result, 2: wrong formatting
}

TEST(ReceiverFloatingPoint, NoReceiverProgramHoldsAnFpuInstruction)
{
    if (auto why = BoxRoot::unavailable(Build::Receiver); !why.empty())
        GTEST_SKIP() << why;
    if (!fs::exists(kObjdump))
        GTEST_SKIP() << kObjdump << " is missing (package binutils-powerpc-linux-gnu)";
    std::map<std::string, std::vector<std::string>> offenders;
    int programs = 0;
    for (const char* build : {"receiver", "receiver-sim"}) {
        for (const auto& entry : fs::directory_iterator(fs::path(TK_BOX_OUT) / build)) {
            if (!entry.is_regular_file())
                continue;
            ++programs;
            std::vector<std::string> found = fpuInstructions(entry.path());
            if (!found.empty())
                offenders[std::string(build) + "/" + entry.path().filename().string()] = found;
        }
    }
    // The box programs and unc of both builds, and the double program.
    EXPECT_GE(programs, 17);
    for (const auto& [program, found] : offenders) {
        std::string shown;
        for (size_t i = 0; i < found.size() && i < 5; ++i)
            shown += "\n  " + found[i];
        ADD_FAILURE() << program << ": " << found.size() << " FPU instructions, first:" << shown;
    }
}

}  // namespace
}  // namespace tkbox
