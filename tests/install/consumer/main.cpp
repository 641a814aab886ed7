// Analyses the input data file it is given, in memory, and prints the status and what the
// analysis gave: the runs, the pile heads and the files. Exit code 0 when the status is 0 and
// every run and file is there.
#include <cstdio>

#include <terva/terva.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    terva::AnalysisOptions options;
    options.input_path = argv[1];
    const terva::AnalysisResult r = terva::analyse(options);
    std::printf("status %d (%s): %zu runs, %zu pile heads, %zu files\n", r.status,
                std::string(terva::status_meaning(r.status)).c_str(), r.runs.size(), r.pile_heads.size(),
                r.files.size());
    return r.status == 0 && !r.runs.empty() && !r.pile_heads.empty() && !r.files.empty() ? 0 : 1;
}
