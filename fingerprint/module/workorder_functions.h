#pragma once

#include <cstdint>

#include "sonvik/module.h"

// The functions of the workorder record, as sonvik/module.h describes them to the host: 0 on
// success, -1 on failure, with nothing changed by a failing call and no exception reaching the
// host. The get functions return null for a null order or an unset text.
extern "C" {

int32_t WorkorderCreate(Workorder** out, CSiggenSession* session);
int32_t WorkorderDestroy(Workorder* order);
int32_t WorkorderSet(Workorder* order, const char* text0, const char* text1, const char* text2,
                     const char* text3);
const char* WorkorderGetId(Workorder* order);
const char* WorkorderGetField0(Workorder* order);
const char* WorkorderGetField1(Workorder* order);
const char* WorkorderGetField3(Workorder* order);

}  // extern "C"
