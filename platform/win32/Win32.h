#pragma once
// <windows.h> as the platform layer includes it, in .cpp files and private headers
// only: without the min and max macros and the rarely used parts, and without the
// macros that would rename the program's own functions (MoveFile, CreateFile,
// GetFileAttributes) to their A or W forms. The program calls the W forms by name.

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#undef MoveFile
#undef CreateFile
#undef GetFileAttributes
