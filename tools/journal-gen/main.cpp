// journal-gen journal|fiscal PATH ROWS: writes a generated journal or fiscal-memory database.
#include "JournalGen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4 || (std::strcmp(argv[1], "journal") != 0 && std::strcmp(argv[1], "fiscal") != 0)) {
        std::fprintf(stderr, "usage: journal-gen journal|fiscal PATH ROWS\n");
        return 2;
    }
    char* end = nullptr;
    const long long rows = std::strtoll(argv[3], &end, 10);
    // Rejects an empty argument, trailing characters ("10x" leaves end at 'x') and negative
    // counts; 0 gives databases with empty tables.
    if (!*argv[3] || *end || rows < 0) {
        std::fprintf(stderr, "journal-gen: ROWS must be a number of rows\n");
        return 2;
    }
    std::string error;
    // Exit 2 means a bad command line; exit 1 means generation failed, and the SQLite message in
    // error is printed.
    const bool ok = std::strcmp(argv[1], "journal") == 0 ? journalgen::MakeJournal(argv[2], rows, &error)
                                                          : journalgen::MakeFiscalMemory(argv[2], rows, &error);
    if (!ok) {
        std::fprintf(stderr, "journal-gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
