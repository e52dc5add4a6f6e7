// A readable listing of a compiled script program: each instruction with its address, its
// opcode's name and its operand, and the exported functions where they start.
#pragma once

#include <string>

class VM_CMemory;

// The listing of the whole code of a loaded or generated program.
std::string Vzc_fnListCode(const VM_CMemory& _roProgram);
