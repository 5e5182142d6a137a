// The command line of inkpost-mkdb, apart from main so that tests run it
// in-process: arguments in, text on out and err, the exit status back.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace mkdb {

// Exit statuses.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // a fault in a table or a file; nothing was written
inline constexpr int kExitUsage = 2;   // the command line is wrong

// args without the program name.
int RunMkdb(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);

}  // namespace mkdb
