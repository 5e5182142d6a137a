#pragma once
int RunProgram();
