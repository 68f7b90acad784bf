#pragma once

// The Linux name of a file of a test program that runs under Wine, for the native processes the
// suites talk to (the fake web service, the Firebird server and its script). A name that is
// already a Linux one (starting with '/') is kept; outside Wine every name is kept.
#include <QDir>
#include <QString>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#endif

namespace winetest {

#ifdef _WIN32
inline bool underWine()
{
    return GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name") != nullptr;
}

inline QString unixName(const QString& path)
{
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name")));
    if (!toUnix)
        return path;
    const QString dos = QDir::toNativeSeparators(path);
    char* name = toUnix(reinterpret_cast<LPCWSTR>(dos.utf16()));
    if (!name)
        return path;
    const QString out = QString::fromUtf8(name);
    HeapFree(GetProcessHeap(), 0, name);
    return out;
}
#else
inline bool underWine() { return false; }
inline QString unixName(const QString& path) { return path; }
#endif

}  // namespace winetest
