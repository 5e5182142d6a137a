#include "app/program.h"
int RunProgram() { return 0; }
