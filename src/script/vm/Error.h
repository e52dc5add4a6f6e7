// VM_CError: the script compiler's fatal error. The message goes to the run log and to a box,
// and the process ends: a program whose scripts do not compile cannot run.
#pragma once

class VM_CError
{
public:
    // With a format: formats it (at most 2047 characters), logs it, shows it in a box titled
    // "VM Error..." and ends the process with exit code 0. Without one: logs and shows
    // "Unknown Error" and returns. The error kind is not used.
    static void Report(int _iErrorKind, const char* _szFormat = nullptr, ...) __attribute__((format(printf, 2, 3)));
};
