/*
 * Moves the program into a window station of its own by starting it a second time. The first run
 * makes the station and its desktop, starts the same executable on that desktop with the same
 * command line and standard handles, and waits for it. The second run finds the prefix in its
 * station's name, which is what stops it from starting a third.
 */
#include "player/windows/own_window_station.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <vector>

namespace own_window_station {
namespace {

std::wstring stationName(HWINSTA station) {
    DWORD needed = 0;
    // The first call only asks for the size in bytes and is expected to fail; the buffer then gets
    // one extra zero character, so the name is terminated in any case.
    GetUserObjectInformationW(station, UOI_NAME, nullptr, 0, &needed);
    if (needed == 0) {
        return std::wstring();
    }
    std::vector<wchar_t> name(needed / sizeof(wchar_t) + 1, L'\0');
    if (!GetUserObjectInformationW(station, UOI_NAME, name.data(), static_cast<DWORD>(name.size() * sizeof(wchar_t)),
                                   &needed)) {
        return std::wstring();
    }
    return std::wstring(name.data());
}

// The standard handles, made inheritable so that the child writes where the parent does.
HANDLE inheritable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
        SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    return handle;
}

int fail(const char* what) {
    std::fprintf(stderr, "own window station: %s failed (error %lu)\n", what, GetLastError());
    std::fflush(stderr);
    return 2;
}

}  // namespace

bool inside(const std::wstring& prefix) {
    const std::wstring name = stationName(GetProcessWindowStation());
    const std::wstring start = prefix + L"-";
    // For the prefix "ValdraPlayer" the first 13 characters must be "ValdraPlayer-"; a shorter
    // name compares unequal, and so does the empty one that stationName returns on failure.
    return name.compare(0, start.size(), start) == 0;
}

bool enter(const std::wstring& prefix, int* exitCode) {
    if (inside(prefix)) {
        return true;
    }
    // The process id keeps runs that live side by side apart, and the tick count tells apart runs
    // that get the same id one after the other.
    const std::wstring name =
        prefix + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(GetTickCount64());
    const HWINSTA station = CreateWindowStationW(name.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
    if (station == nullptr) {
        *exitCode = fail("CreateWindowStationW");
        return false;
    }
    const HWINSTA original = GetProcessWindowStation();
    if (!SetProcessWindowStation(station)) {
        *exitCode = fail("SetProcessWindowStation");
        CloseWindowStation(station);
        return false;
    }
    // CreateDesktopW makes the desktop in the process's current window station, hence the switch
    // just before and the switch back just after.
    const HDESK desktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    // Kept at once, because switching back may overwrite the last error that fail() prints.
    const DWORD desktopError = GetLastError();
    SetProcessWindowStation(original);
    if (desktop == nullptr) {
        SetLastError(desktopError);
        *exitCode = fail("CreateDesktopW");
        CloseWindowStation(station);
        return false;
    }

    std::wstring desktopPath = name + L"\\Default";
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::wstring commandLine = GetCommandLineW();
    wchar_t module[MAX_PATH * 4] = {};
    GetModuleFileNameW(nullptr, module, MAX_PATH * 4);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.lpDesktop = desktopPath.data();
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(STD_INPUT_HANDLE);
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // Output still buffered here has to go out before the child writes to the same handles, or the
    // order would be mixed up.
    std::fflush(stdout);
    std::fflush(stderr);
    if (!CreateProcessW(module, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        *exitCode = fail("CreateProcessW");
        CloseDesktop(desktop);
        CloseWindowStation(station);
        return false;
    }
    // The desktop and station handles stay open until the child has ended.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseDesktop(desktop);
    CloseWindowStation(station);
    *exitCode = static_cast<int>(code);
    return false;
}

}  // namespace own_window_station
