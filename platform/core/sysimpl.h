// Host folders that the system functions and the shell both need.
#pragma once

#include <string>

namespace vafx::sys {

// $HOME, else the home folder of the user's account.
std::string Home();
// The XDG folder named by `var`, else `fallback` under the home folder.
std::string XdgDir(const char* var, const char* fallback);
bool IsDir(const std::string& p);
// Makes `path` and its missing parents, each with the permission bits `mode`.
void MakeDirs(const std::string& path, unsigned mode = 0755);

} // namespace vafx::sys
