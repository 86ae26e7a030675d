/* The layout of the host's records, checked at compile time. abi_test.cpp compiles this file as C
 * and as C++, for x86-64 and with -m32: each pointer or function word is as wide as a pointer,
 * numbers keep their 32 bits, and the 32-bit offsets are those that hosts of the first 32-bit
 * module read. */
#include <stddef.h>

#include "sonvik/module.h"

#ifdef __cplusplus
#define SONVIK_ABI_ASSERT(condition) static_assert(condition, #condition)
#else
#define SONVIK_ABI_ASSERT(condition) _Static_assert(condition, #condition)
#endif

#define SONVIK_OFFSET(type, field, at32, at64) \
  SONVIK_ABI_ASSERT(offsetof(type, field) == (sizeof(void*) == 4 ? (at32) : (at64)))

SONVIK_ABI_ASSERT(sizeof(void*) == 4 || sizeof(void*) == 8);

SONVIK_OFFSET(ModuleInterfaceHeader, reserved0, 0, 0);
SONVIK_OFFSET(ModuleInterfaceHeader, moduleId, 4, 8);
SONVIK_OFFSET(ModuleInterfaceHeader, firstNumber, 8, 16);
SONVIK_OFFSET(ModuleInterfaceHeader, secondNumber, 12, 20);
SONVIK_OFFSET(ModuleInterfaceHeader, reserved1, 16, 24);
SONVIK_OFFSET(ModuleInterfaceHeader, ProcA, 20, 32);
SONVIK_OFFSET(ModuleInterfaceHeader, ProcB, 24, 40);
SONVIK_OFFSET(ModuleInterfaceHeader, kind, 28, 48);
SONVIK_ABI_ASSERT(sizeof(BaseInterface) == (sizeof(void*) == 4 ? 32 : 56));

SONVIK_OFFSET(SiggenInterface, header, 0, 0);
SONVIK_OFFSET(SiggenInterface, recordSize, 32, 56);
SONVIK_OFFSET(SiggenInterface, thirdNumber, 36, 60);
SONVIK_OFFSET(SiggenInterface, Create, 40, 64);
SONVIK_OFFSET(SiggenInterface, Destroy, 44, 72);
SONVIK_OFFSET(SiggenInterface, GetName, 48, 80);
SONVIK_OFFSET(SiggenInterface, GetDescription, 52, 88);
SONVIK_OFFSET(SiggenInterface, GetVersion, 56, 96);
SONVIK_OFFSET(SiggenInterface, Write, 60, 104);
SONVIK_OFFSET(SiggenInterface, GetResultSize, 64, 112);
SONVIK_OFFSET(SiggenInterface, GetResult, 68, 120);
SONVIK_OFFSET(SiggenInterface, reserved0, 72, 128);
SONVIK_OFFSET(SiggenInterface, reserved1, 76, 136);
SONVIK_ABI_ASSERT(sizeof(SiggenInterface) == (sizeof(void*) == 4 ? 80 : 144));

SONVIK_OFFSET(WorkorderInterface, header, 0, 0);
SONVIK_OFFSET(WorkorderInterface, recordSize, 32, 56);
SONVIK_OFFSET(WorkorderInterface, thirdNumber, 36, 60);
SONVIK_OFFSET(WorkorderInterface, GetValueA, 40, 64);
SONVIK_OFFSET(WorkorderInterface, GetValueB, 44, 72);
SONVIK_OFFSET(WorkorderInterface, Create, 48, 80);
SONVIK_OFFSET(WorkorderInterface, Destroy, 52, 88);
SONVIK_OFFSET(WorkorderInterface, Set, 56, 96);
SONVIK_OFFSET(WorkorderInterface, ReservedA, 60, 104);
SONVIK_OFFSET(WorkorderInterface, ReservedB, 64, 112);
SONVIK_OFFSET(WorkorderInterface, GetId, 68, 120);
SONVIK_OFFSET(WorkorderInterface, GetField0, 72, 128);
SONVIK_OFFSET(WorkorderInterface, GetField1, 76, 136);
SONVIK_OFFSET(WorkorderInterface, GetField3, 80, 144);
SONVIK_ABI_ASSERT(sizeof(WorkorderInterface) == (sizeof(void*) == 4 ? 84 : 152));

SONVIK_OFFSET(SiggenStatus, code, 0, 0);
SONVIK_OFFSET(SiggenStatus, subcode, 4, 4);
SONVIK_OFFSET(SiggenStatus, text, 8, 8);
SONVIK_ABI_ASSERT(sizeof(SiggenStatus) == 264);
