// The Python module pmcount: pmcount.count(clauses, projection=None,
// weights=None, **options) over libpmcount, exact results as int or
// fractions.Fraction, errors as pmcount.Error with the command line's
// messages. The count runs on a thread of its own with the GIL released,
// while the calling thread checks for signals: Ctrl-C stops the count and
// raises KeyboardInterrupt.
#include <pybind11/pybind11.h>

#include <pmcount/pmcount.hpp>

#include <chrono>
#include <cmath>
#include <exception>
#include <future>
#include <string>
#include <thread>

namespace py = pybind11;

namespace {

// Python lists, dicts and numbers are turned into a Problem and Options here, counted on a worker
// thread, and the exact result turned back into Python objects. Both entry points at the end of
// the module go through countArgs, which builds the options, then the problem, then runs the
// count. Library errors cross into Python through raise, which uses the two exception types held
// here; module initialisation fills them before a call can arrive. Everything that touches a
// Python object needs the GIL, so the worker gets only C++ data.
py::object errorType, interruptedType;

// Builds the exception instance by hand rather than from a message alone, so that the numeric exit
// status can be attached as .code before it is set. PyErr_SetObject makes it Python's current
// error and error_already_set carries it through the C++ frames to pybind11. The caller must hold
// the GIL.
[[noreturn]] void raise(const pmcount::Error& e) {
    py::object type = e.code() == pmcount::ErrorCode::Interrupted ? interruptedType : errorType;
    py::object error = type(e.what());
    error.attr("code") = static_cast<int>(e.code());
    PyErr_SetObject(type.ptr(), error.ptr());
    throw py::error_already_set();
}

// A Python int from a GMP integer, through hexadecimal: Python limits the
// decimal digits int() reads, not the digits of power-of-two bases.
py::object toInt(const mpz_class& z) {
    std::string hex = z.get_str(16);
    PyObject* v = PyLong_FromString(hex.c_str(), nullptr, 16);
    if (v == nullptr) throw py::error_already_set();
    // PyLong_FromString returns a new reference, so it is stolen, not borrowed; borrowing would
    // leak one int per call.
    return py::reinterpret_steal<py::object>(v);
}

// Values that fit a long long take the short path through decimal text; larger ones go through
// Python's hex(). A result of -1 is ambiguous: it is either the number -1 or a failed conversion,
// and only PyErr_Occurred tells them apart. After a failure the error is cleared and hex() raises
// its own TypeError for an object that is no integer.
mpz_class fromInt(py::handle v) {
    int overflow = 0;
    long long small = PyLong_AsLongLongAndOverflow(v.ptr(), &overflow);
    if (overflow == 0 && !(small == -1 && PyErr_Occurred())) return mpz_class(std::to_string(small));
    PyErr_Clear();
    std::string hex = py::str(py::module_::import("builtins").attr("hex")(v));  // "-0x1f" or "0x1f"
    bool negative = hex[0] == '-';
    // Skips "0x" or "-0x", since the digits are parsed with an explicit base: "-0x1f" leaves "1f",
    // which is 31, and the sign is put back afterwards.
    mpz_class z(hex.substr(negative ? 3 : 2), 16);
    return negative ? mpz_class(-z) : z;
}

// A whole value becomes an int and the rest a Fraction: 6/1 gives 6, 15/8 gives Fraction(15, 8).
// The test on the denominator relies on q being in lowest terms, as Result::count is.
py::object toNumber(const mpq_class& q) {
    if (q.get_den() == 1) return toInt(q.get_num());
    static py::object fraction = py::module_::import("fractions").attr("Fraction");
    return fraction(toInt(q.get_num()), toInt(q.get_den()));
}

int literalOf(py::handle h, const char* what) {
    if (!PyLong_Check(h.ptr())) throw py::type_error(std::string(what) + " must be an int, not " +
                                                     std::string(py::str(h.get_type().attr("__name__"))));
    int overflow = 0;
    long v = PyLong_AsLongAndOverflow(h.ptr(), &overflow);
    // -2147483648 is refused although an int can hold it, because variableOf negates literals and
    // its negation would overflow. The separate overflow flag covers integers too large even for a
    // long.
    if (overflow != 0 || v > INT32_MAX || v < -INT32_MAX) {
        std::string text = py::str(h);
        raise(pmcount::Error(pmcount::ErrorCode::BadClause, "ERROR! " + std::string(what) + " " + text +
                                                                " is beyond the 32-bit range of variables."));
    }
    return (int)v;
}

int variableOf(int lit) { return lit < 0 ? -lit : lit; }

// A weight: an int, a str (the exact rational it writes), a float (its
// exact binary value), or anything with integer numerator and denominator
// (fractions.Fraction); anything else is read as the text str() gives it
// (decimal.Decimal).
void setWeight(pmcount::Problem& p, int literal, py::handle w) {
    // Ints are taken before the numerator test further down, which they would pass as well.
    if (PyBool_Check(w.ptr()) || PyLong_Check(w.ptr())) {
        p.setWeight(literal, mpq_class(fromInt(w)));
    } else if (PyUnicode_Check(w.ptr())) {
        p.setWeight(literal, std::string(py::str(w)));
    } else if (PyFloat_Check(w.ptr())) {
        double d = PyFloat_AsDouble(w.ptr());
        // The check must come before the conversion to mpq_class, since GMP has no rational for an
        // infinity or a NaN. A finite float keeps its binary value, so 0.1 is not 1/10 here,
        // whereas the text "0.1" is.
        if (!std::isfinite(d)) {
            std::string text = py::str(w);
            raise(pmcount::Error(pmcount::ErrorCode::BadWeight,
                                 "ERROR! weight " + text + " of literal " + std::to_string(literal) + " is not a number."));
        }
        p.setWeight(literal, mpq_class(d));
    } else if (py::hasattr(w, "numerator") && py::hasattr(w, "denominator")) {
        mpq_class q(fromInt(w.attr("numerator")), fromInt(w.attr("denominator")));
        p.setWeight(literal, q);
    } else {
        p.setWeight(literal, std::string(py::str(w)));
    }
}

// Variables named by clauses, projection and weights first raise the problem's count, then the
// explicit number is applied, and only then are projection and weights stored.
pmcount::Problem makeProblem(py::handle clauses, py::handle projection, py::handle weights, py::handle variables) {
    pmcount::Problem p;
    std::vector<int> lits;
    for (py::handle c : py::iter(clauses)) {
        lits.clear();
        for (py::handle l : py::iter(c)) lits.push_back(literalOf(l, "literal"));
        p.addClause(lits);
    }
    std::vector<int> projected;
    if (!projection.is_none()) {
        for (py::handle v : py::iter(projection)) projected.push_back(literalOf(v, "projected variable"));
        for (int v : projected) p.setVariables(v);
    }
    std::vector<std::pair<int, py::handle> > weightList;
    if (!weights.is_none()) {
        // A dict yields its (literal, weight) items; an object without items() is iterated
        // directly as pairs.
        py::object items = py::hasattr(weights, "items") ? weights.attr("items")() : py::reinterpret_borrow<py::object>(weights);
        for (py::handle item : py::iter(items)) {
            py::tuple pair = py::reinterpret_borrow<py::object>(item).cast<py::tuple>();
            if (pair.size() != 2) throw py::type_error("weights must be a dict {literal: weight} or (literal, weight) pairs");
            int literal = literalOf(pair[0], "weighted literal");
            p.setVariables(variableOf(literal));
            weightList.emplace_back(literal, pair[1]);
        }
    }
    // By default the variables are those named anywhere; a larger number
    // adds free variables, a smaller one is refused by the checks of count.
    if (!variables.is_none()) {
        int n = literalOf(variables, "variables");
        if (n < p.variables()) {
            // A Problem never shrinks, so a smaller number needs a fresh one holding just the
            // clauses. With clauses up to 3, a weight on 5 and variables=4, the new problem has 4
            // variables and count() refuses the weight.
            pmcount::Problem q(n);
            for (const std::vector<int>& c : p.clauses()) q.addClause(c);
            p = q;  // the clauses' own variables still count
        } else {
            p.setVariables(n);
        }
    }
    // An empty projection still makes the problem projected, on no variable; only None leaves it
    // unprojected.
    if (!projection.is_none()) p.setProjection(projected);
    // Applied in input order, so when pairs repeat a literal the last weight stands.
    for (auto& w : weightList) setWeight(p, w.first, w.second);
    return p;
}

// Only names and Python types are checked here; ranges and heuristic names are left to count(),
// which reports them as pmcount.Error.
pmcount::Options makeOptions(const py::kwargs& kw) {
    pmcount::Options o;
    for (auto item : kw) {
        std::string name = py::str(item.first);
        py::handle v = item.second;
        if (name == "preprocessing") o.preprocessing = v.cast<bool>();
        else if (name == "time_limit") o.timeLimitSeconds = v.cast<int>();
        else if (name == "threads") o.threads = v.cast<int>();
        else if (name == "cube_depth") o.cubeDepth = v.cast<int>();
        else if (name == "variable_heuristic") o.variableHeuristic = v.cast<std::string>();
        else if (name == "phase_heuristic") o.phaseHeuristic = v.cast<std::string>();
        else if (name == "reverse_polarity") o.reversePolarity = v.cast<bool>();
        else if (name == "partitioning") o.partitioning = v.cast<bool>();
        else if (name == "partition_min_variables") o.partitionMinVariables = v.cast<int>();
        else if (name == "cache") o.cache = v.cast<bool>();
        else if (name == "precision") o.precision = v.cast<int>();
        else if (name == "hidden_search") o.hiddenSearch = v.cast<std::string>();
        else if (name == "hidden_calls") o.hiddenCalls = v.cast<int>();
        else if (name == "cache_mb") o.cacheMegabytes = v.cast<int>();
        else throw py::type_error("count() got an unexpected keyword argument '" + name + "'");
    }
    return o;
}

// Counts on a worker thread, the GIL released; every 20 ms the calling
// thread takes the GIL back to run the signal handlers (only the main
// thread's call does anything). A pending exception (KeyboardInterrupt)
// stops the count and is raised once the worker has returned.
pmcount::Result runCount(const pmcount::Problem& problem, pmcount::Options options) {
    pmcount::StopFlag stop;
    options.stop = &stop;
    // The task refers to problem, options and stop on this stack frame, so the worker must be
    // joined before the function returns. An exception from count() is stored in the future and
    // rethrown by result.get().
    std::packaged_task<pmcount::Result()> task([&] { return pmcount::count(problem, options); });
    std::future<pmcount::Result> result = task.get_future();
    bool signalled = false;
    {
        py::gil_scoped_release release;
        std::thread worker(std::move(task));
        while (result.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
            // Once a signal has raised, no further handlers run, so the pending exception is not
            // disturbed while the worker winds down.
            if (signalled) continue;
            py::gil_scoped_acquire gil;
            if (PyErr_CheckSignals() != 0) {
                signalled = true;
                stop.request();
            }
        }
        worker.join();
    }
    // Comes before result.get(), so Ctrl-C raises KeyboardInterrupt even if the count finished
    // meanwhile, and the Interrupted error it caused is dropped.
    if (signalled) throw py::error_already_set();
    try {
        return result.get();
    } catch (const pmcount::Error& e) {
        raise(e);
    }
}

py::dict statistics(const pmcount::Result& r) {
    py::dict d;
    for (const pmcount::Statistic& s : r.statistics) {
        // The length test keeps size() - 7 from wrapping around on short names.
        // "preprocessing_seconds" becomes a float, "decision_nodes" an int.
        bool seconds = s.name.size() >= 7 && s.name.compare(s.name.size() - 7, 7, "seconds") == 0;
        if (seconds) d[py::str(s.name)] = py::float_(s.value);
        else d[py::str(s.name)] = py::int_((long long)s.value);
    }
    return d;
}

pmcount::Result countArgs(py::handle clauses, py::handle projection, py::handle weights, py::handle variables,
                          const py::kwargs& kw) {
    pmcount::Options options = makeOptions(kw);
    // Catches library errors from building the problem, such as a bad weight text. Those of the
    // count are already Python errors when they leave runCount and pass through untouched.
    try {
        pmcount::Problem problem = makeProblem(clauses, projection, weights, variables);
        return runCount(problem, options);
    } catch (const pmcount::Error& e) {
        raise(e);
    }
}

struct PyResult {
    py::object count;
    std::string type, log10Estimate, scientific;
    py::dict statistics;
};

}  // namespace

PYBIND11_MODULE(pmcount, m) {
    m.doc() = "Exact projected model counting of CNF formulas (libpmcount).";
    errorType = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "pmcount.Error", "A count that failed: .code is the exit status of pmcount for the fault, the message its line.",
        nullptr, nullptr));
    // Derives from Error, so it must be created second, and "except pmcount.Error" catches both.
    interruptedType = py::reinterpret_steal<py::object>(PyErr_NewExceptionWithDoc(
        "pmcount.Interrupted", "A count stopped by its time limit: no count.", errorType.ptr(), nullptr));
    m.attr("Error") = errorType;
    m.attr("Interrupted") = interruptedType;

    py::class_<PyResult>(m, "Result")
        .def_readonly("count", &PyResult::count)
        .def_readonly("type", &PyResult::type)
        .def_readonly("log10_estimate", &PyResult::log10Estimate)
        .def_readonly("scientific", &PyResult::scientific)
        .def_readonly("statistics", &PyResult::statistics)
        .def("__repr__", [](const PyResult& r) {
            return "pmcount.Result(count=" + std::string(py::repr(r.count)) + ", type='" + r.type + "')";
        });

    const char* options =
        "Options: preprocessing (True), time_limit (seconds, 0: none), threads (1), cube_depth (0), "
        "variable_heuristic ('VSADS'), phase_heuristic ('TRUE'), reverse_polarity (False), partitioning (True), "
        "partition_min_variables (30), cache (True), precision (128: digits of Result.scientific), hidden_search "
        "('AUTO', 'SELECTORS', 'DIRECT'), hidden_calls (10000), cache_mb (0: half of the memory left).";
    // The joined docstring is a temporary that lives until this call ends, which suffices because
    // pybind11 keeps its own copy.
    m.def(
        "count",
        [](py::handle clauses, py::handle projection, py::handle weights, py::handle variables, py::kwargs kw) {
            return toNumber(countArgs(clauses, projection, weights, variables, kw).count);
        },
        py::arg("clauses"), py::arg("projection") = py::none(), py::arg("weights") = py::none(),
        py::arg("variables") = py::none(),
        (std::string("count(clauses, projection=None, weights=None, variables=None, **options) -> int or "
                     "fractions.Fraction\n\nThe exact (weighted, projected) model count. clauses: lists of "
                     "non-zero int literals; projection: variables (default: all); weights: {literal: weight}, a "
                     "weight an int, str ('0.3', '1/3'), Fraction or float (its exact value); variables: their "
                     "number (default: the largest named). ") +
         options)
            .c_str());
    m.def(
        "count_result",
        [](py::handle clauses, py::handle projection, py::handle weights, py::handle variables, py::kwargs kw) {
            pmcount::Result r = countArgs(clauses, projection, weights, variables, kw);
            return PyResult{toNumber(r.count), r.type, r.log10Estimate, r.scientific, statistics(r)};
        },
        py::arg("clauses"), py::arg("projection") = py::none(), py::arg("weights") = py::none(),
        py::arg("variables") = py::none(),
        "As count(), returning a Result: count, type ('mc', 'wmc', 'pmc', 'pwmc'), log10_estimate, scientific "
        "and statistics (a dict).");
}
