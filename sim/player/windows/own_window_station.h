#pragma once
// A Windows program that must not share the clipboard (and the other objects of a window
// station) with programs running beside it: it runs itself again inside a window station of
// its own, whose only desktop is "Default", and hands back that run's exit code.
//
//   int main() {
//       int exitCode = 0;
//       if (!own_window_station::enter(L"ValdraTest", &exitCode)) return exitCode;
//       ... // from here on inside a station of its own
//   }

#include <string>

namespace own_window_station {

// Whether the calling process runs in a window station whose name begins with prefix + "-".
bool inside(const std::wstring& prefix);

// Returns true when the caller already runs inside a station of its own (named after prefix)
// and should go on. Otherwise makes a station named prefix-<pid>-<ticks> with a desktop
// "Default", runs this program again there with the same command line, standard input,
// output and error, waits for it, sets *exitCode to its exit code and returns false. When the
// station cannot be made or the program not started, prints why on stderr and sets *exitCode
// to 2.
bool enter(const std::wstring& prefix, int* exitCode);

}  // namespace own_window_station
