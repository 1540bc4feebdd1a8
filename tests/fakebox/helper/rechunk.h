// How the telnet proxy of the simulated receiver cuts the server's stream into the pieces
// it sends to the client, one send per piece.
#pragma once

#include <string>
#include <vector>

namespace tk::fakebox {

enum class RechunkMode { Pass, Split, Join, Bytes };

inline bool parseRechunkMode(const std::string& name, RechunkMode& mode)
{
    if (name == "pass") mode = RechunkMode::Pass;
    else if (name == "split") mode = RechunkMode::Split;
    else if (name == "join") mode = RechunkMode::Join;
    else if (name == "bytes") mode = RechunkMode::Bytes;
    else return false;
    return true;
}

class Rechunker {
public:
    explicit Rechunker(RechunkMode mode) : mode_(mode) {}

    // Pieces ready to send for newly received data (Join holds everything until flush()).
    std::vector<std::string> feed(const std::string& data)
    {
        std::vector<std::string> out;
        switch (mode_) {
        case RechunkMode::Pass:
            out.push_back(data);
            break;
        case RechunkMode::Bytes:
            for (char c : data)
                out.emplace_back(1, c);
            break;
        case RechunkMode::Join:
            held_ += data;
            break;
        case RechunkMode::Split:
            for (std::size_t start = 0; start < data.size();) {
                std::size_t lf = data.find('\n', start);
                std::size_t end = lf == std::string::npos ? data.size() : lf + 1;
                std::size_t len = end - start;
                std::size_t cut = len / 2;
                if (cut > 0)
                    out.push_back(data.substr(start, cut));
                out.push_back(data.substr(start + cut, len - cut));
                start = end;
            }
            break;
        }
        return out;
    }

    std::vector<std::string> flush()
    {
        std::vector<std::string> out;
        if (!held_.empty())
            out.push_back(std::move(held_));
        held_.clear();
        return out;
    }

private:
    RechunkMode mode_;
    std::string held_;
};

} // namespace tk::fakebox
