// The page labels of a printed estimate, read from pdftotext's pages: each page's footer names
// its form (the last line) and its label ("Page: 3", "Page: 2.1", "Page: M.1.2", "Total Page", "Cover Page", "Summary").
#pragma once

#include <map>
#include <regex>
#include <string>
#include <vector>

namespace estimatetest {

// What is wrong with the labels of `pages`, one line a fault; "" when every numbered label of
// a form runs 1, 2, 3... (with area prefixes: 1.1, 1.2, 2.1... the prefixes rising) and none
// stands twice. Forms named in one entry of `shared` (by the start of their form id) count on
// one counter. A page whose last line is its label (the Simplified footer) has no form id.
inline std::string pageLabelFaults(const std::vector<std::string>& pages,
                                   const std::vector<std::vector<std::string>>& shared = {})
{
    struct Last {
        long area = -1, n = 0;
    };
    std::map<std::string, Last> runs;   // by form and label letter
    std::string faults;
    const std::regex label(R"(Page: ([A-Z]\.)?(?:(\d+)\.)?(\d+)\s*$)");
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        const std::string& page = pages[p];
        while (start < page.size()) {
            const std::size_t end = std::min(page.find('\n', start), page.size());
            const std::string line = page.substr(start, end - start);
            if (line.find_first_not_of(" \r") != std::string::npos)
                lines.push_back(line);
            start = end + 1;
        }
        const std::string where = "page " + std::to_string(p + 1) + ": ";
        if (lines.size() < 2) {
            faults += where + "no footer\n";
            continue;
        }
        std::smatch m;
        const bool formless = std::regex_search(lines.back(), m, label);
        std::string form = formless ? "" : lines.back().substr(lines.back().find_first_not_of(' '));
        for (const std::vector<std::string>& group : shared)
            for (const std::string& name : group)
                if (form.rfind(name, 0) == 0)
                    form = group.front();
        if (!formless && !std::regex_search(lines[lines.size() - 2], m, label)) {
            // Pages of a kind without a counter carry its name.
            if (!std::regex_search(lines[lines.size() - 2], std::regex(R"((Total Page|Cover Page|Summary)\s*$)")))
                faults += where + "no page label\n";
            continue;
        }
        const long area = m[2].matched ? std::stol(m[2]) : -1, n = std::stol(m[3]);
        Last& last = runs[form + " " + m[1].str()];
        const bool next = area == last.area ? n == last.n + 1 : area > last.area && n == 1;
        if (!next)
            faults += where + m[0].str() + " (" + form + ") after " +
                      (last.area >= 0 ? std::to_string(last.area) + "." : "") + std::to_string(last.n) + "\n";
        last = {area, n};
    }
    return faults;
}

}  // namespace estimatetest
