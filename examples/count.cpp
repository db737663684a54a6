// Counts the README's examples through libpmcount's C++ interface and
// prints one line per example: its files and the exact count.
//   g++ -std=c++17 count.cpp $(pkg-config --cflags --libs pmcount) -o count
//   ./count examples
#include <pmcount/pmcount.hpp>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

// A small DIMACS reader for these files: "c" lines skipped, the header's
// variable count, then literals with 0 ending each clause.
static pmcount::Problem readFormula(const std::string& path) {
    std::ifstream in(path);
    pmcount::Problem problem;
    std::vector<int> clause;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        if (line.empty() || line[0] == 'c') continue;
        if (line[0] == 'p') {
            std::string p, cnf;
            int variables = 0;
            words >> p >> cnf >> variables;
            problem.setVariables(variables);
            continue;
        }
        for (int lit; words >> lit;) {
            if (lit != 0) clause.push_back(lit);
            else {
                problem.addClause(clause);
                clause.clear();
            }
        }
    }
    return problem;
}

int main(int argc, char** argv) {
    std::string dir = argc > 1 ? argv[1] : "examples";
    struct Example {
        const char* formula;
        const char* projection;  // nullptr: every variable projected
        const char* weights;     // nullptr: every weight 1
    };
    const Example examples[] = {{"projected.cnf", "projected.proj", nullptr},
                                {"projected.cnf", nullptr, nullptr},
                                {"plain.cnf", nullptr, nullptr},
                                {"weighted.cnf", nullptr, "weighted.w"}};
    for (const Example& e : examples) {
        try {
            pmcount::Problem problem = readFormula(dir + "/" + e.formula);
            std::string label = e.formula;
            if (e.projection != nullptr) {
                std::ifstream in(dir + "/" + e.projection);
                std::vector<int> projected;
                std::string piece;
                while (std::getline(in, piece, ',')) projected.push_back(std::stoi(piece));
                problem.setProjection(projected);
                label += std::string(" -fpv=") + e.projection;
            }
            if (e.weights != nullptr) {
                std::ifstream in(dir + "/" + e.weights);
                int literal;
                std::string weight;
                while (in >> literal >> weight) problem.setWeight(literal, weight);  // "0.25" is 1/4 exactly
                label += std::string(" -wFile=") + e.weights;
            }
            pmcount::Result result = pmcount::count(problem);
            std::cout << label << ": " << result.text() << "\n";  // 3, or 15/8 for 1.875
        } catch (const pmcount::Error& error) {
            std::cerr << error.what() << "\n";
            return static_cast<int>(error.code());
        }
    }
    return 0;
}
