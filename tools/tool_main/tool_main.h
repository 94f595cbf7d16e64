#pragma once
// The entry of every tool. The process entry (main on POSIX, wmain on
// Windows) gives the arguments as UTF-8, whatever the system's code page,
// and on Windows first sets the console to UTF-8 and standard output and
// error to binary, so that a tool writes the same bytes as on Linux (LF line
// ends, UTF-8 names).

int ToolMain(int argc, char** argv);
