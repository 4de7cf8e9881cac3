#pragma once

#include <optional>

// What the program answers on its command line without opening a window: its usage (--help, -h)
// and its version (--version), on standard output. The manual page is made from these texts.
// nullopt when the command line asks for the program itself.
std::optional<int> AnswerWithoutWindow(int argc, char* argv[]);
