/* Counts the README's examples through libpmcount's C interface and prints
 * one line per example: its files and the exact count.
 *   cc count.c $(pkg-config --cflags --libs pmcount) -o count
 *   ./count examples
 */
#include <pmcount/pmcount.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Reads a DIMACS file of these examples ("c" lines, the "p cnf" header,
 * clauses ended by 0) into a new problem; NULL when it cannot be opened. */
static pmcount_problem* read_formula(const char* path) {
    FILE* in = fopen(path, "r");
    if (in == NULL) return NULL;
    pmcount_problem* problem = NULL;
    int clause[256];
    size_t size = 0;
    char line[4096];
    while (fgets(line, sizeof line, in) != NULL) {
        if (line[0] == 'c' || line[0] == '\n') continue;
        if (line[0] == 'p') {
            int variables = 0;
            sscanf(line, "p cnf %d", &variables);
            problem = pmcount_problem_new(variables);
            continue;
        }
        char* at = line;
        char* end;
        for (long lit = strtol(at, &end, 10); end != at; lit = strtol(at, &end, 10)) {
            at = end;
            if (lit != 0 && size < sizeof clause / sizeof clause[0]) {
                clause[size++] = (int)lit;
            } else if (lit == 0 && problem != NULL) {
                pmcount_add_clause(problem, clause, size);
                size = 0;
            }
        }
    }
    fclose(in);
    return problem;
}

static int count(const char* dir, const char* formula, const char* projection, const char* weights) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, formula);
    pmcount_problem* problem = read_formula(path);
    if (problem == NULL) {
        fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    printf("%s", formula);
    if (projection != NULL) {
        snprintf(path, sizeof path, "%s/%s", dir, projection);
        FILE* in = fopen(path, "r");
        int variables[256];
        size_t size = 0;
        while (in != NULL && size < 256 && fscanf(in, "%d,", &variables[size]) == 1) size++;
        if (in != NULL) fclose(in);
        pmcount_set_projection(problem, variables, size);
        printf(" -fpv=%s", projection);
    }
    if (weights != NULL) {
        snprintf(path, sizeof path, "%s/%s", dir, weights);
        FILE* in = fopen(path, "r");
        int literal;
        char weight[128];
        /* The weight's text: "0.25" is 1/4 exactly. */
        while (in != NULL && fscanf(in, "%d %127s", &literal, weight) == 2) pmcount_set_weight(problem, literal, weight);
        if (in != NULL) fclose(in);
        printf(" -wFile=%s", weights);
    }
    pmcount_result* result = pmcount_count(problem, NULL);
    int error = pmcount_result_error(result);
    if (error == PMCOUNT_OK) printf(": %s\n", pmcount_result_count(result));
    else fprintf(stderr, "\n%s\n", pmcount_result_message(result));
    pmcount_result_free(result);
    pmcount_problem_free(problem);
    return error;
}

int main(int argc, char** argv) {
    const char* dir = argc > 1 ? argv[1] : "examples";
    int error = count(dir, "projected.cnf", "projected.proj", NULL);
    if (error == 0) error = count(dir, "projected.cnf", NULL, NULL);
    if (error == 0) error = count(dir, "plain.cnf", NULL, NULL);
    if (error == 0) error = count(dir, "weighted.cnf", NULL, "weighted.w");
    return error;
}
