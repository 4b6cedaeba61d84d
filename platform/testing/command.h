// The standard output of a shell command run by a test (the sqlite3 and unzip tools that
// check what the programs wrote).
#pragma once

#include <cstdio>
#include <string>

// Output of a shell command (stdout); empty when it could not run.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}
