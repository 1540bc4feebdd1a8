#pragma once
// A line parser sink that records what the parser asks for.

#include "connection/line_parser.h"

#include <stdexcept>
#include <string>
#include <vector>

struct RecordingSink : tk::LineParserSink {
    std::vector<std::string> sent;
    std::vector<int> bars;
    std::vector<std::string> labels;
    int noops = 0;
    bool failNoop = false;
    std::string user = "root";
    std::string pass = "s3cret";

    void send(const std::string& bytes) override { sent.push_back(bytes); }
    void ftpNoop() override
    {
        // Counted before the throw, so noops includes the calls that failed.
        ++noops;
        if (failNoop)
            throw std::runtime_error("NOOP failed: connection closed");
    }
    void setWaitBar(int percent) override { bars.push_back(percent); }
    void setWaitLabel(const std::string& text) override { labels.push_back(text); }
    std::string loginName() override { return user; }
    std::string password() override { return pass; }
};
