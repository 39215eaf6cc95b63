// Small functions of the status monitor: process start, message boxes that honour right-to-left
// text, string and file-name tests, narrow conversion, and the simple trace of the
// bidirectional RPC client.
#pragma once

#include <windows.h>

#include <string>

// Starts the command line through the launcher seam (platform/launcher.h: the emulated platform
// records the start); the process handle is closed at once; true when started. It does not wait.
bool StartProcess(const wchar_t* commandLine);
// The program and the rest of a command line, as the system's process start reads them: a
// quoted program ends at its closing quote; an unquoted one at the first blank before which the
// text names an existing file (itself or with ".exe"), else at the end when the whole line
// names one, else at the first blank. The
// parameters lose the blanks that lead them. False for an empty line or program.
bool SplitCommandLine(const wchar_t* commandLine, std::wstring& program, std::wstring& parameters);
// MessageBox, with MB_RTLREADING | MB_RIGHT added when the text or caption holds right-to-left
// characters.
int StmMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
UINT StmMessageBoxType(const wchar_t* text, const wchar_t* caption, UINT type);
bool HasRightToLeftChars(const wchar_t* text);
// The four characters from the last dot are ".chm" in any letter case.
bool IsChmFile(const wchar_t* path);
// Both texts from the ANSI code page; the first `count` characters without regard to case (0 equal).
int CompareNoCaseA(const char* a, const char* b, int count);
// To the ANSI code page, the last byte written set to zero; the byte count, or the needed size
// for a null buffer (0 for a zero size with a buffer).
int WideToMultiByte(char* out, const wchar_t* text, int size);

// The RPC client's trace: nothing until StmSetRpcClientTrace names a file and switches it on.
// Lines of several threads follow each other (a process-wide lock).
void StmSetRpcClientTrace(bool on, const wchar_t* path);
int RpcClientTrace(const wchar_t* text);
int RpcClientTraceStr(const wchar_t* name, const wchar_t* text);
int RpcClientTraceInt(const wchar_t* name, int number);
