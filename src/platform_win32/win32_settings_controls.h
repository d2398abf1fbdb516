#pragma once
// The settings window's title and control ids on Windows, which its tests drive by window
// messages (WM_SETTEXT, CB_SETCURSEL, BM_CLICK) as a player's clicks would.

namespace win32_settings {

inline constexpr wchar_t kTitle[] = L"Valdra radio settings";

enum Control : int {
    // IDOK (1) and IDCANCEL (2) are the OK and Cancel buttons.
    kApply = 3,
    kChannelPath = 101,
    kChannelPassword = 102,
    kShortRadioEar = 103,  // combo boxes: 0 left, 1 right, 2 both
    kShortRadioVolume = 104,
    kLongRadioEar = 105,
    kLongRadioVolume = 106,
    kProblem = 120,  // why the values were refused, or "Saved."
    // The label beside field F naming the variable that sets it: kLockedBy + (F - kChannelPath).
    kLockedBy = 140,
};

}  // namespace win32_settings
