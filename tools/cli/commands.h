#pragma once

// One function per subcommand: arguments after the subcommand's name; the result is the exit code.
int RunVersion(int argc, char** argv);
int RunMonitor(int argc, char** argv);
int RunPasswd(int argc, char** argv);
