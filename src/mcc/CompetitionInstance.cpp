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

// The projected variables of one "show" or "ind" line: projected_[begin]
// up to the next line's begin.
struct ProjectionLine {
    size_t begin;
    long line;
};

// Numbers in annotations are read as words of at most this many bytes, so
// that a line of digits is not stored whole; a longer word is refused as a
// number (no int needs that many digits, leading zeros aside).
const size_t kMaxNumber = 32;

// A whole word of optional minus sign and decimal digits that fits an int.
bool parseInteger(const std::string& word, long& out) {
    if (word.empty() || word.size() > kMaxNumber) return false;
    size_t i = word[0] == '-' ? 1 : 0;
    if (i == word.size()) return false;
    long v = 0;
    for (; i < word.size(); i++) {
        if (word[i] < '0' || word[i] > '9') return false;
        v = v * 10 + (word[i] - '0');
        if (v > INT_MAX) return false;
    }
    out = word[0] == '-' ? -v : v;
    return true;
}

// WORD for a message; a word cut by LineSource::nextWord is marked as such.
std::string quotedWord(const std::string& word) {
    return "'" + (word.size() > kMaxNumber ? word.substr(0, kMaxNumber) + "..." : word) + "'";
}

class AnnotationReader {
public:
    explicit AnnotationReader(LineSource& in) : in_(in) {}

    CompetitionInstance read();

private:
    [[noreturn]] void fail(long line, const std::string& what) const {
        std::string where = line > 0 ? in_.name() + ":" + std::to_string(line) : in_.name();
        throw McError(MCC_EXIT_BAD_INPUT, where + ": " + what);
    }

    // Each reads the rest of its line, after the words that name its kind.
    void readHeader(long line);
    void readProjection(const char* kind, long line);
    void readLiteralWeight(long line);
    void readVariableWeight(long line);
    void readType(long line);
    void checkRange(int var, long line, const char* what) const;
    void setWeight(int lit, const DecimalWeight& w, const std::string& text, long line);
    CompetitionInstance resolve();

    LineSource& in_;
    bool haveHeader_ = false;
    long nbVars_ = 0;
    bool hasProjection_ = false;
    std::vector<int> projected_;
    std::vector<ProjectionLine> projectionLines_;
    std::vector<WeightSetting> settings_;
    std::string type_;
    long typeLine_ = 0;
    long firstProjectionLine_ = 0, firstWeightLine_ = 0;
};

// c t TYPE
void AnnotationReader::readType(long line) {
    std::string type, extra;
    if (!in_.nextWord(type, 4) || in_.nextWord(extra, 0) ||
        (type != "mc" && type != "wmc" && type != "pmc" && type != "pwmc"))
        fail(line, "'c t' line must read 'c t mc', 'c t wmc', 'c t pmc' or 'c t pwmc'");
    if (!type_.empty() && type != type_)
        fail(line, "'c t " + type + "' here but 'c t " + type_ + "' on line " + std::to_string(typeLine_));
    type_ = type;
    typeLine_ = line;
}

// p cnf VARIABLES CLAUSES, nothing more on the line.
void AnnotationReader::readHeader(long line) {
    std::string format, vars, clauses, extra;
    long nv = 0, nc = 0;
    if (!in_.nextWord(format, 3) || format != "cnf" || !in_.nextWord(vars, kMaxNumber) ||
        !in_.nextWord(clauses, kMaxNumber) || in_.nextWord(extra, 0) || !parseInteger(vars, nv) ||
        !parseInteger(clauses, nc) || nv < 0 || nc < 0)
        fail(line, "malformed header (expected 'p cnf VARIABLES CLAUSES')");
    // A later header replaces an earlier one, as in pmcount's own reader.
    haveHeader_ = true;
    nbVars_ = nv;
}

void AnnotationReader::readProjection(const char* kind, long line) {
    hasProjection_ = true;
    if (firstProjectionLine_ == 0) firstProjectionLine_ = line;
    projectionLines_.push_back({projected_.size(), line});
    std::string word;
    while (in_.nextWord(word, kMaxNumber)) {
        long v = 0;
        if (!parseInteger(word, v) || v < 0)
            fail(line, std::string("'") + kind + "' entry " + quotedWord(word) + " is not a variable number");
        if (v == 0) {
            if (in_.nextWord(word, 0)) fail(line, std::string("text after the closing 0 of a '") + kind + "' line");
            return;
        }
        projected_.push_back(static_cast<int>(v));
    }
    fail(line, std::string("'") + kind + "' line without its closing 0");
}

void AnnotationReader::setWeight(int lit, const DecimalWeight& w, const std::string& text, long line) {
    if (firstWeightLine_ == 0) firstWeightLine_ = line;
    settings_.push_back({lit, w, text, line});
}

// c p weight LIT W [0]
void AnnotationReader::readLiteralWeight(long line) {
    std::string lit, weight, zero, extra;
    bool complete = in_.nextWord(lit, kMaxNumber) && in_.nextWord(weight);
    if (!complete || (in_.nextWord(zero, kMaxNumber) && in_.nextWord(extra, 0)))
        fail(line, "'c p weight' line must read 'c p weight LITERAL WEIGHT 0'");
    long l = 0;
    if (!parseInteger(lit, l)) fail(line, "weight literal " + quotedWord(lit) + " is not an integer");
    if (l == 0) fail(line, "literal 0 in a weight line");
    DecimalWeight w;
    if (!DecimalWeight::parse(weight, w)) fail(line, "weight '" + weight + "' is not a number");
    if (!zero.empty() && zero != "0") fail(line, "'c p weight' line ends with " + quotedWord(zero) + " instead of 0");
    setWeight(static_cast<int>(l), w, weight, line);
}

// w V W [0]: W and 1 - W on the two literals of V; -1 means unweighted.
void AnnotationReader::readVariableWeight(long line) {
    std::string var, weight, zero, extra;
    bool complete = in_.nextWord(var, kMaxNumber) && in_.nextWord(weight);
    if (!complete || (in_.nextWord(zero, kMaxNumber) && in_.nextWord(extra, 0)))
        fail(line, "'w' line must read 'w VARIABLE WEIGHT'");
    long v = 0;
    if (!parseInteger(var, v)) fail(line, "weight variable " + quotedWord(var) + " is not an integer");
    if (v == 0) fail(line, "literal 0 in a weight line");
    if (v < 0) fail(line, "'w' line names the negative literal " + var + " instead of a variable");
    DecimalWeight w;
    if (!DecimalWeight::parse(weight, w)) fail(line, "weight '" + weight + "' is not a number");
    if (!zero.empty() && zero != "0") fail(line, "'w' line ends with " + quotedWord(zero) + " instead of 0");
    int x = static_cast<int>(v);
    if (w.isMinusOne()) {
        setWeight(x, DecimalWeight::one(), "1", line);
        setWeight(-x, DecimalWeight::one(), "1", line);
        return;
    }
    if (!w.betweenZeroAndOne()) fail(line, "'w' weight " + weight + " is neither in [0, 1] nor -1");
    DecimalWeight c = w.complement();
    setWeight(x, w, weight, line);
    setWeight(-x, c, "1-" + weight, line);
}

void AnnotationReader::checkRange(int var, long line, const char* what) const {
    if (var > nbVars_)
        fail(line, std::string(what) + " " + std::to_string(var) + " is beyond the " + std::to_string(nbVars_) +
                       " variables of the header");
}

CompetitionInstance AnnotationReader::resolve() {
    if (!haveHeader_) fail(0, "no 'p cnf' header");
    // The type line and the annotations must tell of the same problem: a
    // count of another kind than the file announces is no answer to it.
    if (!type_.empty()) {
        bool projectedType = type_[0] == 'p';
        bool weightedType = type_ == "wmc" || type_ == "pwmc";
        std::string says = "the file says 'c t " + type_ + "' (line " + std::to_string(typeLine_) + ")";
        if (projectedType && !hasProjection_)
            fail(typeLine_, says + " but has no 'c p show' line naming the projected variables");
        if (!projectedType && hasProjection_)
            fail(firstProjectionLine_, says + ", an unprojected count, but projects here");
        if (!weightedType && !settings_.empty())
            fail(firstWeightLine_, says + ", an unweighted count, but weighs a literal here");
    }
    CompetitionInstance out;
    out.type = type_;
    out.nbVars = static_cast<int>(nbVars_);
    out.hasProjection = hasProjection_;
    out.hasWeightLines = !settings_.empty();

    for (size_t i = 0; i < projectionLines_.size(); i++) {
        size_t end = i + 1 < projectionLines_.size() ? projectionLines_[i + 1].begin : projected_.size();
        for (size_t j = projectionLines_[i].begin; j < end; j++)
            checkRange(projected_[j], projectionLines_[i].line, "projected variable");
    }
    out.projected.swap(projected_);
    std::sort(out.projected.begin(), out.projected.end());
    out.projected.erase(std::unique(out.projected.begin(), out.projected.end()), out.projected.end());

    // Per literal, the first setting; a later one must agree with it.
    std::map<int, const WeightSetting*> byLit;
    for (const WeightSetting& s : settings_) {
        checkRange(std::abs(s.lit), s.line, "weighted variable");
        auto it = byLit.find(s.lit);
        if (it == byLit.end()) {
            byLit[s.lit] = &s;
        } else if (it->second->weight.exact() != s.weight.exact()) {
            fail(s.line, "literal " + std::to_string(s.lit) + " weighs " + s.text + " here but " +
                             it->second->text + " on line " + std::to_string(it->second->line));
        }
    }

    std::map<int, VariableWeight> byVar;
    for (const auto& entry : byLit) {
        int lit = entry.first, var = std::abs(lit);
        if (byVar.count(var)) continue;
        auto pos = byLit.find(var), neg = byLit.find(-var);
        VariableWeight vw{var, DecimalWeight::one(), DecimalWeight::one()};
        if (pos != byLit.end() && neg != byLit.end()) {
            vw.positive = pos->second->weight;
            vw.negative = neg->second->weight;
        } else {
            const WeightSetting& given = *entry.second;
            if (!given.weight.strictlyBetweenZeroAndOne())
                fail(given.line, "weight " + given.text + " of literal " + std::to_string(lit) +
                                     " is given for one literal only and lies outside (0, 1)");
            DecimalWeight other = given.weight.complement();
            vw.positive = lit > 0 ? given.weight : other;
            vw.negative = lit > 0 ? other : given.weight;
        }
        byVar[var] = vw;
    }
    for (const auto& entry : byVar)
        if (!entry.second.positive.isOne() || !entry.second.negative.isOne()) out.weights.push_back(entry.second);
    return out;
}

CompetitionInstance AnnotationReader::read() {
    // A line is read on only while its first words can still make it the
    // header or an annotation; keywords are read cut to their own length.
    std::string first, second, third;
    while (in_.nextLine()) {
        if (!in_.nextWord(first, 1)) continue;
        long n = in_.lineNumber();
        if (first == "p") {
            readHeader(n);
        } else if (first == "w") {
            readVariableWeight(n);
        } else if (first == "c" && in_.nextWord(second, 3)) {
            if (second == "ind") {
                readProjection("c ind", n);
            } else if (second == "t") {
                readType(n);
            } else if (second == "p" && in_.nextWord(third, 6)) {
                if (third == "show") readProjection("c p show", n);
                else if (third == "weight") readLiteralWeight(n);
            }
        }
    }
    return resolve();
}

}  // namespace

CompetitionInstance readCompetitionInstance(LineSource& in) { return AnnotationReader(in).read(); }

}  // namespace pmc
