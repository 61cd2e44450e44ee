// The program: start-up, the command loop and the orderly shutdown.
#pragma once

#include <string>
#include <vector>

// Runs the program with its own arguments (argv[0] first); returns the exit code.
int run_program(const std::vector<std::string>& args);
