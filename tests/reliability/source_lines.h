#pragma once
// Where a call stands in the plugin's sources, so that tests can name the line a failure log
// line must carry without copying line numbers that move with every edit.

#include <string>

// The expected failure log line: "<source>:<line> TS3 function return <code>", where line is
// the line of the plugin source named by its bare name ("self", "radio", ...) on which the
// occurrence-th appearance of the snippet (the call) starts. Fails the current test and
// answers "" when the snippet does not appear that often. A call of the source that stands
// in another file names that file's bare name as well.
std::string failureLogLine(const std::string& source, const std::string& snippet, unsigned int code, int occurrence = 1,
                           const std::string& file = "");
