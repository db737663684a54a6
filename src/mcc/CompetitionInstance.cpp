#include "mcc/CompetitionInstance.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "mcc/DecimalWeight.h"
#include "mcc/LineSource.h"
#include "mcc/McError.h"

namespace pmc {

namespace {

struct WeightSetting {
    int lit;
    DecimalWeight weight;
    std::string text;  // as written, for messages
    long line;
};

struct VariableMention {
    int var;
    long line;
};

void splitTokens(const std::string& line, std::vector<std::string>& tokens) {
    tokens.clear();
    size_t i = 0, n = line.size();
    for (;;) {
        while (i < n && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) i++;
        if (i == n) return;
        size_t start = i;
        while (i < n && !(line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) i++;
        tokens.emplace_back(line, start, i - start);
    }
}

// A whole token of optional minus sign and decimal digits that fits an int.
bool parseInteger(const std::string& token, long& out) {
    size_t i = token[0] == '-' ? 1 : 0;
    if (i == token.size()) return false;
    long v = 0;
    for (; i < token.size(); i++) {
        if (token[i] < '0' || token[i] > '9') return false;
        v = v * 10 + (token[i] - '0');
        if (v > INT_MAX) return false;
    }
    out = token[0] == '-' ? -v : v;
    return true;
}

class AnnotationReader {
public:
    explicit AnnotationReader(const std::string& path) : path_(path) {}

    CompetitionInstance read();

private:
    [[noreturn]] void fail(long line, const std::string& what) const {
        std::string where = line > 0 ? path_ + ":" + std::to_string(line) : path_;
        throw McError(MCC_EXIT_BAD_INPUT, where + ": " + what);
    }

    void readHeader(const std::vector<std::string>& t, long line);
    void readProjection(const std::vector<std::string>& t, size_t first, const char* kind, long line);
    void readLiteralWeight(const std::vector<std::string>& t, long line);
    void readVariableWeight(const std::vector<std::string>& t, long line);
    void checkRange(int var, long line, const char* what) const;
    void setWeight(int lit, const DecimalWeight& w, const std::string& text, long line);
    CompetitionInstance resolve();

    std::string path_;
    bool haveHeader_ = false;
    long nbVars_ = 0;
    bool hasProjection_ = false;
    std::vector<VariableMention> projected_;
    std::vector<WeightSetting> settings_;
};

void AnnotationReader::readHeader(const std::vector<std::string>& t, long line) {
    long vars = 0, clauses = 0;
    if (t.size() != 4 || t[1] != "cnf" || !parseInteger(t[2], vars) || !parseInteger(t[3], clauses) || vars < 0 ||
        clauses < 0)
        fail(line, "malformed header (expected 'p cnf VARIABLES CLAUSES')");
    // A later header replaces an earlier one, as in pmcount's own reader.
    haveHeader_ = true;
    nbVars_ = vars;
}

void AnnotationReader::readProjection(const std::vector<std::string>& t, size_t first, const char* kind, long line) {
    hasProjection_ = true;
    for (size_t i = first; i < t.size(); i++) {
        long v = 0;
        if (!parseInteger(t[i], v) || v < 0)
            fail(line, std::string("'") + kind + "' entry '" + t[i] + "' is not a variable number");
        if (v == 0) {
            if (i + 1 != t.size()) fail(line, std::string("text after the closing 0 of a '") + kind + "' line");
            return;
        }
        projected_.push_back({static_cast<int>(v), line});
    }
    fail(line, std::string("'") + kind + "' line without its closing 0");
}

void AnnotationReader::setWeight(int lit, const DecimalWeight& w, const std::string& text, long line) {
    settings_.push_back({lit, w, text, line});
}

// c p weight LIT W [0]
void AnnotationReader::readLiteralWeight(const std::vector<std::string>& t, long line) {
    if (t.size() < 5 || t.size() > 6) fail(line, "'c p weight' line must read 'c p weight LITERAL WEIGHT 0'");
    long lit = 0;
    if (!parseInteger(t[3], lit)) fail(line, "weight literal '" + t[3] + "' is not an integer");
    if (lit == 0) fail(line, "literal 0 in a weight line");
    DecimalWeight w;
    if (!DecimalWeight::parse(t[4], w)) fail(line, "weight '" + t[4] + "' is not a number");
    if (t.size() == 6 && t[5] != "0") fail(line, "'c p weight' line ends with '" + t[5] + "' instead of 0");
    setWeight(static_cast<int>(lit), w, t[4], line);
}

// w V W [0]: W and 1 - W on the two literals of V; -1 means unweighted.
void AnnotationReader::readVariableWeight(const std::vector<std::string>& t, long line) {
    if (t.size() < 3 || t.size() > 4) fail(line, "'w' line must read 'w VARIABLE WEIGHT'");
    long v = 0;
    if (!parseInteger(t[1], v)) fail(line, "weight variable '" + t[1] + "' is not an integer");
    if (v == 0) fail(line, "literal 0 in a weight line");
    if (v < 0) fail(line, "'w' line names the negative literal " + t[1] + " instead of a variable");
    DecimalWeight w;
    if (!DecimalWeight::parse(t[2], w)) fail(line, "weight '" + t[2] + "' is not a number");
    if (t.size() == 4 && t[3] != "0") fail(line, "'w' line ends with '" + t[3] + "' instead of 0");
    int var = static_cast<int>(v);
    if (w.isMinusOne()) {
        DecimalWeight one;
        DecimalWeight::parse("1", one);
        setWeight(var, one, "1", line);
        setWeight(-var, one, "1", line);
        return;
    }
    if (!w.betweenZeroAndOne()) fail(line, "'w' weight " + t[2] + " is neither in [0, 1] nor -1");
    DecimalWeight c = w.complement();
    setWeight(var, w, t[2], line);
    setWeight(-var, c, "1-" + t[2], line);
}

void AnnotationReader::checkRange(int var, long line, const char* what) const {
    if (var > nbVars_)
        fail(line, std::string(what) + " " + std::to_string(var) + " is beyond the " + std::to_string(nbVars_) +
                       " variables of the header");
}

CompetitionInstance AnnotationReader::resolve() {
    if (!haveHeader_) fail(0, "no 'p cnf' header");
    CompetitionInstance out;
    out.nbVars = static_cast<int>(nbVars_);
    out.hasProjection = hasProjection_;
    out.hasWeightLines = !settings_.empty();

    for (const VariableMention& m : projected_) {
        checkRange(m.var, m.line, "projected variable");
        out.projected.push_back(m.var);
    }
    std::sort(out.projected.begin(), out.projected.end());
    out.projected.erase(std::unique(out.projected.begin(), out.projected.end()), out.projected.end());

    // Per literal, the first setting; a later one must agree with it.
    std::map<int, const WeightSetting*> byLit;
    for (const WeightSetting& s : settings_) {
        checkRange(std::abs(s.lit), s.line, "weighted variable");
        auto it = byLit.find(s.lit);
        if (it == byLit.end()) {
            byLit[s.lit] = &s;
        } else if (it->second->weight.value() != s.weight.value()) {
            fail(s.line, "literal " + std::to_string(s.lit) + " weighs " + s.text + " here but " +
                             it->second->text + " on line " + std::to_string(it->second->line));
        }
    }

    std::map<int, VariableWeight> byVar;
    for (const auto& entry : byLit) {
        int lit = entry.first, var = std::abs(lit);
        if (byVar.count(var)) continue;
        auto pos = byLit.find(var), neg = byLit.find(-var);
        VariableWeight vw{var, 1.0, 1.0};
        if (pos != byLit.end() && neg != byLit.end()) {
            vw.positive = pos->second->weight.value();
            vw.negative = neg->second->weight.value();
        } else {
            const WeightSetting& given = *entry.second;
            if (!given.weight.strictlyBetweenZeroAndOne())
                fail(given.line, "weight " + given.text + " of literal " + std::to_string(lit) +
                                     " is given for one literal only and lies outside (0, 1)");
            double other = given.weight.complement().value();
            vw.positive = lit > 0 ? given.weight.value() : other;
            vw.negative = lit > 0 ? other : given.weight.value();
        }
        byVar[var] = vw;
    }
    for (const auto& entry : byVar)
        if (entry.second.positive != 1.0 || entry.second.negative != 1.0) out.weights.push_back(entry.second);
    return out;
}

CompetitionInstance AnnotationReader::read() {
    LineSource in(path_);
    std::string line;
    std::vector<std::string> t;
    while (in.next(line)) {
        // Only lines whose first word is c, w or p matter; clause lines are
        // left to pmcount. Checking the first byte avoids splitting them.
        size_t i = line.find_first_not_of(" \t\r\v\f");
        if (i == std::string::npos) continue;
        char c = line[i];
        if (c != 'c' && c != 'w' && c != 'p') continue;
        splitTokens(line, t);
        long n = in.lineNumber();
        if (t[0] == "p") {
            readHeader(t, n);
        } else if (t[0] == "w") {
            readVariableWeight(t, n);
        } else if (t[0] == "c" && t.size() >= 2) {
            if (t[1] == "ind") {
                readProjection(t, 2, "c ind", n);
            } else if (t[1] == "p" && t.size() >= 3) {
                if (t[2] == "show") readProjection(t, 3, "c p show", n);
                else if (t[2] == "weight") readLiteralWeight(t, n);
            }
        }
    }
    return resolve();
}

}  // namespace

CompetitionInstance readCompetitionInstance(const std::string& path) { return AnnotationReader(path).read(); }

}  // namespace pmc
