/*
 * Passes the arguments to RunProgram, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "app/program.h"

// With argc 0 there is no program name to skip.
int main(int argc, char** argv) { return RunProgram(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc)); }
