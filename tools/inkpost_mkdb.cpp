// inkpost-mkdb: builds the address database (PASMEN.DAT and PASCOM.DAT)
// from the member and committee tables and the ZIP file (PASZIP.DAT) from
// the ZIP table, and dumps a database back into tables.
#include <cstdio>
#include <string>
#include <vector>

#include "mkdb/command_line.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return mkdb::RunMkdb(args, stdout, stderr);
}
