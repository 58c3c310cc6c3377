// The Wine tests' helper: starts a program with a current directory and a
// command line of the test's choosing, which Wine's own start-up cannot give
// (it quotes each host argument, and a current directory comes from the
// host's).
//
// Usage: launch DIRECTORY PROGRAM TAIL [NAME=VALUE]...
// runs PROGRAM with the command line "PROGRAM" TAIL, exactly, in DIRECTORY
// (the current one when empty), with each NAME set to VALUE in its
// environment, and ends with the program's exit status. A NAME may begin
// with '=': "=Y:=Y:\SUB" gives drive Y: the current directory Y:\SUB, as
// cmd records one.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

int wmain(int argc, wchar_t** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: launch DIRECTORY PROGRAM TAIL [NAME=VALUE]...\n");
        return 120;
    }
    for (int i = 4; i < argc; ++i) {
        wchar_t* value = argv[i][0] == L'\0' ? nullptr : wcschr(argv[i] + 1, L'=');
        if (value == nullptr) {
            fprintf(stderr, "launch: not NAME=VALUE: %ls\n", argv[i]);
            return 120;
        }
        *value++ = L'\0';
        if (!SetEnvironmentVariableW(argv[i], value)) {
            fprintf(stderr, "launch: cannot set %ls (error %lu)\n", argv[i], GetLastError());
            return 120;
        }
    }
    if (argv[1][0] != L'\0' && !SetCurrentDirectoryW(argv[1])) {
        fprintf(stderr, "launch: cannot enter the directory (error %lu)\n", GetLastError());
        return 121;
    }
    static wchar_t command_line[32768];
    if (swprintf(command_line, sizeof command_line / sizeof command_line[0], L"\"%ls\" %ls",
                 argv[2], argv[3]) < 0) {
        fprintf(stderr, "launch: command line too long\n");
        return 122;
    }
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process;
    if (!CreateProcessW(argv[2], command_line, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        fprintf(stderr, "launch: cannot start the program (error %lu)\n", GetLastError());
        return 123;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 124;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
