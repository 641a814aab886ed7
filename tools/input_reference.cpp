// Writes the input reference (Markdown) to the file named by its argument, or to the standard
// output: `terva_input_reference docs/input_reference.md`.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "model/field_docs.h"

int main(int argc, char** argv) {
    const std::string text = terva::docs::input_reference_markdown();
    if (argc < 2) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    std::ofstream out(argv[1], std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "terva_input_reference: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
