// Where files are: the game's own (installed beside the executable, so an installed copy runs
// from any folder) and the player's (by the XDG base directory rules: saves under the data home,
// the log under the state home).
#pragma once

#include <string>

namespace sh {

// `$variable/sneakhouse/` when the variable holds an absolute path (relative ones are ignored,
// as the rules say), else `$HOME/homeRelative/sneakhouse/` (the password database's home when
// HOME is unset), else `homeRelative/sneakhouse/` under the current folder. Ends with '/'.
std::string UserDir(const char* variable, const char* homeRelative);

// The folder holding the running executable; empty when the system cannot say.
std::string ExecutableDir();

// `<executable's folder>/../share/sneakhouse/relative` when that exists (an installed game),
// else empty.
std::string InstalledPath(const std::string& relative);

}  // namespace sh
