"""The Python module pmcount: exact counts as int or Fraction for every kind
of weight, the errors of the command line as exceptions, the statistics,
Ctrl-C and the time limit, and counts from two threads at once."""
import decimal
import fractions
import random
import signal
import threading

import pytest

import pmcount

Fraction = fractions.Fraction

# (what, arguments, expected count)
COUNTS = [
    ("mc", dict(clauses=[[1, 2]]), 3),
    ("unsatisfiable", dict(clauses=[[1], [-1]]), 0),
    ("no clause", dict(clauses=[], variables=3), 8),
    ("empty clause", dict(clauses=[[]], variables=2), 0),
    ("projected", dict(clauses=[[1, 3], [2, -3]], projection=[1, 2]), 3),
    ("projection beyond the clauses", dict(clauses=[[1]], projection=[1, 4]), 2),
    ("weights of every kind",
     dict(clauses=[[1, 2]], weights={1: "0.5", -1: 0.5, 2: Fraction(1, 4), -2: decimal.Decimal("0.75"), 3: 2}),
     Fraction(15, 8)),
    ("weights as pairs", dict(clauses=[[1]], weights=[(1, "3/7"), (-1, 5)]), Fraction(3, 7)),
    ("whole weights", dict(clauses=[[1, 2]], weights={1: 3, -2: -1}), 3 * 1 + 3 * -1 + 1 * 1),
    ("huge", dict(clauses=[], variables=5000), 2 ** 5000),
    ("threads", dict(clauses=[[1, 2, 3], [-1, -2], [4, 5]], threads=2, cube_depth=2), 15),
    ("options", dict(clauses=[[1, 2, 3], [-1, -2]], preprocessing=False, variable_heuristic="DLCS",
                     phase_heuristic="FALSE", partitioning=False, cache=False), 5),
]


@pytest.mark.parametrize("what,args,expected", COUNTS, ids=[c[0] for c in COUNTS])
def test_counts(what, args, expected):
    count = pmcount.count(**args)
    assert count == expected
    assert type(count) is (int if isinstance(expected, int) else Fraction)


def test_readme_examples():
    # examples/weighted.cnf: (1 or 2), variable 3 in no clause.
    weights = {1: "0.5", -1: "0.5", 2: "0.25", -2: "0.75", 3: "2", -3: "1"}
    r = pmcount.count_result([[1, 2]], weights=weights, variables=3)
    assert (r.count, r.type, r.log10_estimate, r.scientific) == (
        Fraction(15, 8), "wmc", "2.7300127206373764e-01", "1.875e+00")
    r = pmcount.count_result([[1, 3], [2, -3]], projection=[1, 2], precision=2)
    assert (r.count, r.type, r.scientific) == (3, "pmc", "3e+00")
    assert isinstance(r.statistics, dict)
    assert isinstance(r.statistics["decision_nodes"], int)
    assert isinstance(r.statistics["seconds"], float)


# (what, arguments, exception, code, message)
ERRORS = [
    ("literal 0", dict(clauses=[[1, 0]]), pmcount.Error, 3,
     "ERROR! literal 0 in a clause (a clause is its non-zero literals)."),
    ("weight text", dict(clauses=[[1]], weights={1: "x"}), pmcount.Error, 13,
     "ERROR! weight x of literal 1 is not a number."),
    ("infinite weight", dict(clauses=[[1]], weights={1: float("inf")}), pmcount.Error, 13,
     "ERROR! weight inf of literal 1 is not a number."),
    ("projection beyond the variables", dict(clauses=[[1]], projection=[3], variables=2), pmcount.Error, 14,
     "ERROR! projected variable 3 is not a variable of the problem (1 to 2)."),
    ("threads 0", dict(clauses=[[1]], threads=0), pmcount.Error, 1,
     'ERROR! value <0> is too small for option "threads".'),
    ("heuristic", dict(clauses=[[1]], phase_heuristic="true"), pmcount.Error, 31,
     "true: this phase heuristic is unknow"),
    ("literal beyond 32 bits", dict(clauses=[[2 ** 40]]), pmcount.Error, 3,
     "ERROR! literal 1099511627776 is beyond the 32-bit range of variables."),
    ("not an int", dict(clauses=[[1, "2"]]), TypeError, None, "literal must be an int, not str"),
    ("unknown option", dict(clauses=[[1]], thread=2), TypeError, None,
     "count() got an unexpected keyword argument 'thread'"),
]


@pytest.mark.parametrize("what,args,exception,code,message", ERRORS, ids=[e[0] for e in ERRORS])
def test_errors(what, args, exception, code, message):
    with pytest.raises(exception) as info:
        pmcount.count(**args)
    assert str(info.value) == message
    if code is not None:
        assert info.value.code == code


def hard_formula():
    """A random 3-CNF whose count takes far longer than the tests wait."""
    rng = random.Random(1)
    return [[v * rng.choice((1, -1)) for v in rng.sample(range(1, 121), 3)] for _ in range(300)]


def test_ctrl_c_stops_the_count():
    # SIGINT's handler raises KeyboardInterrupt; the alarm runs it while the
    # count goes on without the GIL.
    previous = signal.signal(signal.SIGALRM, signal.default_int_handler)
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.2)
        with pytest.raises(KeyboardInterrupt):
            pmcount.count(hard_formula())
    finally:
        signal.setitimer(signal.ITIMER_REAL, 0)
        signal.signal(signal.SIGALRM, previous)
    assert pmcount.count([[1, 2]]) == 3  # the next count is unaffected


def test_time_limit():
    with pytest.raises(pmcount.Interrupted) as info:
        pmcount.count(hard_formula(), time_limit=1)
    assert str(info.value) == "Time limit of 1 seconds reached: no count"
    assert info.value.code == 5


def test_two_threads_count_at_once():
    rng = random.Random(5)
    formulas = [[[v * rng.choice((1, -1)) for v in rng.sample(range(1, 41), 3)] for _ in range(90)]
                for _ in range(2)]
    alone = [pmcount.count(f, projection=range(1, 31)) for f in formulas]
    together = [None, None]

    def run(i):
        together[i] = pmcount.count(formulas[i], projection=range(1, 31))

    threads = [threading.Thread(target=run, args=(i,)) for i in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert together == alone
