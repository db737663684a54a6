#pragma once
// Picking lines out of a report, for comparisons that must leave out the
// parts that change from run to run (timings) or from one way of counting to
// another (the statistics).
#include <string>

namespace pmc_test {

// The lines of text for which keep(line) holds, line without its line feed;
// each kept line keeps its own line feed.
template <class Keep>
std::string keptLines(const std::string& text, Keep keep) {
    std::string kept;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        size_t length = end - at - (text[end - 1] == '\n' ? 1 : 0);
        if (keep(text.substr(at, length))) kept.append(text, at, end - at);
        at = end;
    }
    return kept;
}

// The lines that carry the count: the solution line and the "c s" lines.
inline std::string resultLines(const std::string& report) {
    return keptLines(report, [](const std::string& l) { return l.rfind("s ", 0) == 0 || l.rfind("c s ", 0) == 0; });
}

}  // namespace pmc_test
