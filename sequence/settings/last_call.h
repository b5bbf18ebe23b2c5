// The state directory that VEREVO_STATE names, where the last call and the
// last check outlive the run, and verevo --status, which shows them.
#pragma once

#include <string>

namespace sequence {

// The files of the state directory: the result of the last call that
// dialled ("last-call"), and that of the last backup run that found the
// clock synchronised and made none ("last-check"), so that a check never
// hides the call before it.
enum class StateFile { kLastCall, kLastCheck };

// The directory that VEREVO_STATE names; empty when it names none.
std::string StateDirectoryLookup();

// When directory (VEREVO_STATE's) is not empty, replaces file there in one move
// (platform.h's ReplaceStateFile) with the key=value fields of a result line
// (result_line.h), one a line, after "time=", the clock's UTC date and time
// ("time=2024-05-01T03:12:44Z"). Empty, nothing is kept. A file that cannot
// be written is a warning on standard error: the call goes on as it was.
void KeepResult(const std::string& directory, StateFile file, const std::string& fields);

// verevo --status: the last call and the last check as the state directory
// keeps them (VEREVO_STATE, or the package's when that is not set), each on
// a line of its own; "No call has been recorded in DIR." when there is no
// last call. Returns the exit status: 0 with a last call, 1 without, 255
// for a file that is there and cannot be read.
int Status();

}  // namespace sequence
