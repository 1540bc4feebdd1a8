// Runs a program and collects what it prints, with a time limit.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tk::fakebox {

struct ProcessResult {
    int status = -1; // exit status; -1 when killed or not started
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, std::chrono::milliseconds timeout);

} // namespace tk::fakebox
