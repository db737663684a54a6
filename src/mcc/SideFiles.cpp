/*
 * Turns an instance's projection and weights into text and writes text to disk; building and
 * writing are separate, so the text can also go elsewhere than to a named file.
 */
#include "mcc/SideFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mcc/McError.h"

namespace pmc {

// Tests the flag, not the list, so a projection onto no variables still gets its (empty) file.
bool needsProjectionFile(const CompetitionInstance& inst) { return inst.hasProjection; }

bool needsWeightFile(const CompetitionInstance& inst) { return !inst.weights.empty(); }

std::string projectionFileText(const CompetitionInstance& inst) {
    std::string out;
    for (size_t i = 0; i < inst.projected.size(); i++) {
        if (i > 0) out += ',';
        out += std::to_string(inst.projected[i]);
    }
    if (!out.empty()) out += '\n';
    return out;
}

std::string weightFileText(const CompetitionInstance& inst) {
    std::string out;
    for (const VariableWeight& w : inst.weights) {
        // Variable 3 with texts 0.4 and 0.6 gives the lines "3 0.4" and "-3 0.6".
        out += std::to_string(w.var) + ' ' + w.positive.exactText() + '\n';
        out += '-' + std::to_string(w.var) + ' ' + w.negative.exactText() + '\n';
    }
    return out;
}

void writeTextFile(const std::string& path, const std::string& text) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw McError(MCC_EXIT_RUN, "cannot create " + path + ": " + std::strerror(errno));
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // Saved first, since close may overwrite errno.
            int err = errno;
            close(fd);
            throw McError(MCC_EXIT_RUN, "cannot write " + path + ": " + std::strerror(err));
        }
        // A write may take only part of the text; the next one resumes here.
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close.
    if (close(fd) != 0) throw McError(MCC_EXIT_RUN, "cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace pmc
