// The "Error" lines of an upgrade's errorlog.txt, in order: what each entry says went wrong.
#pragma once

#include <string>
#include <vector>

namespace upgradetest {

inline std::vector<std::string> errorLogWhats(const std::string &log)
{
    std::vector<std::string> whats;
    std::size_t pos = 0;
    while ((pos = log.find("   Error       :\t", pos)) != std::string::npos) {
        pos += 17;
        whats.push_back(log.substr(pos, log.find("\r\n", pos) - pos));
    }
    return whats;
}

}  // namespace upgradetest
