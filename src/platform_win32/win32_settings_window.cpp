#include "win32_settings_window.h"

#include "message_window.h"
#include "platform_services.h"
#include "win32_settings_controls.h"
#include "win32_text.h"

#include <memory>
#include <mutex>
#include <vector>

namespace {

using namespace win32_settings;

const UINT kSavedMessage = WM_APP + 10;  // wParam: close when saved; lParam: the answer (a new std::string)
const DWORD kCloseWaitMs = 5000;         // for the window's thread to leave its loop
const DWORD kThreadWaitMs = 6000;        // and, within this from the start, to end
const wchar_t* const kEarLabels[] = {L"Left ear", L"Right ear", L"Both ears"};
const char* const kEarNames[] = {"left", "right", "both"};

// ---- The dialog's template, built in memory: DLGTEMPLATE and its DLGITEMTEMPLATEs, each
// item on a DWORD boundary, classes by their atoms.

const WORD kButton = 0x0080;
const WORD kEdit = 0x0081;
const WORD kStatic = 0x0082;
const WORD kComboBox = 0x0085;

class DialogTemplate {
public:
    DialogTemplate(const wchar_t* title, short width, short height) {
        addDword(DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
        addDword(0);
        countAt_ = words_.size();
        words_.push_back(0);
        for (const short value : {short(0), short(0), width, height}) {
            words_.push_back(static_cast<WORD>(value));
        }
        words_.push_back(0);  // no menu
        words_.push_back(0);  // the dialog class
        addText(title);
        words_.push_back(8);
        addText(L"MS Shell Dlg");
    }

    void add(WORD type, int id, const wchar_t* text, DWORD style, short x, short y, short cx, short cy) {
        if (words_.size() % 2 != 0) {
            words_.push_back(0);
        }
        addDword(style | WS_CHILD | WS_VISIBLE);
        addDword(0);
        for (const short value : {x, y, cx, cy}) {
            words_.push_back(static_cast<WORD>(value));
        }
        words_.push_back(static_cast<WORD>(id));
        words_.push_back(0xFFFF);
        words_.push_back(type);
        addText(text);
        words_.push_back(0);  // no creation data
        ++words_[countAt_];
    }

    const DLGTEMPLATE* get() const { return reinterpret_cast<const DLGTEMPLATE*>(words_.data()); }

private:
    void addDword(DWORD value) {
        words_.push_back(LOWORD(value));
        words_.push_back(HIWORD(value));
    }
    void addText(const wchar_t* text) {
        for (; *text != L'\0'; ++text) {
            words_.push_back(static_cast<WORD>(*text));
        }
        words_.push_back(0);
    }

    std::vector<WORD> words_;  // a vector's storage is aligned for a DWORD
    size_t countAt_ = 0;
};

// Rows of the form, in dialog units.
const short kLabelX = 7;
const short kFieldX = 62;
const short kLockedX = 200;

void addRow(DialogTemplate& dialog, short y, const wchar_t* label, WORD type, int id, DWORD style, short width) {
    dialog.add(kStatic, -1, label, SS_LEFT, kLabelX + 6, y + 2, kFieldX - kLabelX - 6, 10);
    dialog.add(type, id, L"", style, kFieldX, y, width, type == kComboBox ? 60 : 12);
    dialog.add(kStatic, kLockedBy + (id - kChannelPath), L"", SS_LEFT, kLockedX, y + 2, 120, 10);
}

void addRadio(DialogTemplate& dialog, short y, const wchar_t* title, int earId, int volumeId) {
    dialog.add(kStatic, -1, title, SS_LEFT, kLabelX, y, 150, 10);
    addRow(dialog, y + 13, L"Ear:", kComboBox, earId, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL, 80);
    addRow(dialog, y + 29, L"Volume:", kEdit, volumeId, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 36);
    dialog.add(kStatic, -1, L"% (0 to 200)", SS_LEFT, kFieldX + 40, y + 31, 60, 10);
}

DialogTemplate settingsTemplate() {
    DialogTemplate dialog(kTitle, 326, 206);
    dialog.add(kStatic, -1, L"The game's channel", SS_LEFT, kLabelX, 7, 150, 10);
    addRow(dialog, 20, L"Path:", kEdit, kChannelPath, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 132);
    addRow(dialog, 36, L"Password:", kEdit, kChannelPassword, ES_AUTOHSCROLL | ES_PASSWORD | WS_BORDER | WS_TABSTOP,
           132);
    addRadio(dialog, 56, L"Short-range set", kShortRadioEar, kShortRadioVolume);
    addRadio(dialog, 106, L"Long-range set", kLongRadioEar, kLongRadioVolume);
    dialog.add(kStatic, kProblem, L"", SS_LEFT, kLabelX, 154, 312, 26);
    dialog.add(kButton, IDOK, L"OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 160, 185, 50, 14);
    dialog.add(kButton, IDCANCEL, L"Cancel", BS_PUSHBUTTON | WS_TABSTOP, 214, 185, 50, 14);
    dialog.add(kButton, kApply, L"Apply", BS_PUSHBUTTON | WS_TABSTOP, 268, 185, 50, 14);
    return dialog;
}

HINSTANCE thisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

std::wstring windowText(HWND control) {
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<size_t>(length > 0 ? length : 0) + 1, L'\0');
    const int got = GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(got > 0 ? got : 0));
    return text;
}

std::string trimmed(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    const size_t last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// ---- The one window, and the calls still inside the module's code on its behalf.

struct OpenWindow {
    std::mutex lock;
    HWND window = nullptr;
    DWORD thread = 0;                                            // the thread that runs it
    HANDLE foreignThread = nullptr;                              // that thread, when it is not the main thread
    int inside = 0;                                              // openSettingsWindow calls not yet returned
    bool closing = false;                                        // shutdown began: nothing opens any more
    HANDLE allOut = CreateEventW(nullptr, TRUE, TRUE, nullptr);  // set while inside is 0
};

OpenWindow& open() {
    static OpenWindow state;
    return state;
}

// Without waiting for the window's thread.
void bringToFront(HWND window) {
    ShowWindowAsync(window, SW_SHOWNORMAL);
    SetForegroundWindow(window);
}

// The dialog's own loop on a thread of the client's, until the window is gone.
void runLoop(HWND window) {
    MSG message;
    while (IsWindow(window)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            PostQuitMessage(static_cast<int>(message.wParam));  // the thread's owner asked to end
            DestroyWindow(window);
            return;
        }
        if (got == -1) {
            DestroyWindow(window);
            return;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
}

// Waits for the event, serving the messages other threads send to this one meanwhile (the
// window's thread may be asking the main thread for the values in force).
void waitServingSentMessages(HANDLE event, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        if (now >= end) {
            return;
        }
        const DWORD result = MsgWaitForMultipleObjects(1, &event, FALSE, static_cast<DWORD>(end - now), QS_SENDMESSAGE);
        if (result != WAIT_OBJECT_0 + 1) {
            return;  // set, timed out or failed
        }
        MSG message;
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}

}  // namespace

// ---- The dialog

SettingsDialog::SettingsDialog(services::SettingsForm form, services::SettingsActions actions)
    : shown_(std::move(form)), actions_(std::move(actions)) {}

HWND SettingsDialog::create(const services::SettingsForm& form, services::SettingsActions actions) {
    auto* dialog = new SettingsDialog(form, std::move(actions));
    const DialogTemplate layout = settingsTemplate();
    const HWND window = CreateDialogIndirectParamW(thisModule(), layout.get(), nullptr, &SettingsDialog::procedure,
                                                   reinterpret_cast<LPARAM>(dialog));
    if (window == nullptr) {
        delete dialog;  // WM_INITDIALOG never came, or the window is gone already
    }
    return window;
}

void SettingsDialog::allowOpening() {
    const std::lock_guard<std::mutex> held(open().lock);
    open().closing = false;
}

INT_PTR CALLBACK SettingsDialog::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<SettingsDialog*>(lParam);
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        dialog->window_ = window;
        dialog->fill();
        return TRUE;
    }
    auto* dialog = reinterpret_cast<SettingsDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    if (dialog == nullptr) {
        return FALSE;
    }
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(window, DWLP_USER, 0);
        {
            const std::lock_guard<std::mutex> held(open().lock);
            if (open().window == window) {
                open().window = nullptr;
            }
        }
        delete dialog;
        // A window closed by a message another thread sent leaves its loop waiting in
        // GetMessage for a message posted: this one wakes it to see the window gone.
        PostMessageW(nullptr, WM_NULL, 0, 0);
        return FALSE;
    }
    try {
        return dialog->handle(message, wParam, lParam);
    } catch (...) {
        return FALSE;  // nothing may unwind into the client's message loop
    }
}

INT_PTR SettingsDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            if (HIWORD(wParam) != BN_CLICKED) {
                return FALSE;
            }
            switch (LOWORD(wParam)) {
                case IDOK:
                    take(true);
                    return TRUE;
                case kApply:
                    take(false);
                    return TRUE;
                case IDCANCEL:
                    DestroyWindow(window_);
                    return TRUE;
                default:
                    return FALSE;
            }
        case WM_CLOSE:
            DestroyWindow(window_);
            return TRUE;
        case kSavedMessage: {
            const std::unique_ptr<std::string> answer(reinterpret_cast<std::string*>(lParam));
            saved(*answer, wParam != 0);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

namespace {

struct FieldControl {
    services::SettingsField services::SettingsForm::*field;
    int id;
    bool ear;
};

const FieldControl kFields[] = {
    {&services::SettingsForm::channelPath, kChannelPath, false},
    {&services::SettingsForm::channelPassword, kChannelPassword, false},
    {&services::SettingsForm::shortRadioEar, kShortRadioEar, true},
    {&services::SettingsForm::shortRadioVolume, kShortRadioVolume, false},
    {&services::SettingsForm::longRadioEar, kLongRadioEar, true},
    {&services::SettingsForm::longRadioVolume, kLongRadioVolume, false},
};

int earIndex(const std::string& name) {
    for (int i = 0; i < 3; ++i) {
        if (name == kEarNames[i]) {
            return i;
        }
    }
    return 2;
}

}  // namespace

void SettingsDialog::fill() {
    for (const FieldControl& control : kFields) {
        const services::SettingsField& field = shown_.*control.field;
        const HWND item = GetDlgItem(window_, control.id);
        if (control.ear) {
            for (const wchar_t* label : kEarLabels) {
                SendMessageW(item, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label));
            }
            SendMessageW(item, CB_SETCURSEL, static_cast<WPARAM>(earIndex(field.value)), 0);
        } else {
            SetWindowTextW(item, win32_text::wide(field.value).c_str());
        }
        if (!field.lockedBy.empty()) {
            // The variable wins over the file: shown, not editable, with its name.
            EnableWindow(item, FALSE);
            const std::wstring note = L"set by " + win32_text::wide(field.lockedBy);
            SetDlgItemTextW(window_, kLockedBy + (control.id - kChannelPath), note.c_str());
        }
    }
}

services::SettingsForm SettingsDialog::typed() const {
    services::SettingsForm form = shown_;
    for (const FieldControl& control : kFields) {
        services::SettingsField& field = form.*control.field;
        if (!field.lockedBy.empty()) {
            continue;
        }
        const HWND item = GetDlgItem(window_, control.id);
        if (control.ear) {
            const LRESULT index = SendMessageW(item, CB_GETCURSEL, 0, 0);
            field.value = index >= 0 && index < 3 ? kEarNames[index] : "";
        } else {
            field.value = win32_text::utf8(windowText(item));
            if (control.id == kShortRadioVolume || control.id == kLongRadioVolume) {
                field.value = trimmed(field.value);
            }
        }
    }
    return form;
}

void SettingsDialog::showProblem(const std::string& text) {
    std::wstring shown;
    for (const wchar_t c : win32_text::wide(text)) {
        if (c == L'\n') {
            shown += L'\r';
        }
        shown += c;
    }
    SetDlgItemTextW(window_, kProblem, shown.c_str());
}

void SettingsDialog::enableButtons(bool enabled) {
    for (const int id : {IDOK, IDCANCEL, int(kApply)}) {
        EnableWindow(GetDlgItem(window_, id), enabled ? TRUE : FALSE);
    }
}

void SettingsDialog::take(bool closeWhenSaved) {
    if (saving_) {
        return;
    }
    const services::SettingsForm form = typed();
    const std::string problem = actions_.check(form);
    if (!problem.empty()) {
        showProblem(problem);  // and nothing is written
        return;
    }
    if (services::onMainThread()) {
        shown_ = form;
        saved(actions_.save(form), closeWhenSaved);
        return;
    }
    // The main thread saves; its answer comes back to this window as a message.
    saving_ = true;
    enableButtons(false);
    showProblem("Saving…");
    const HWND window = window_;
    const std::function<std::string(const services::SettingsForm&)> save = actions_.save;
    const bool queued = services::dispatchToMainThread(
        [window, save, form, closeWhenSaved] {
            auto* answer = new std::string(save(form));
            if (!PostMessageW(window, kSavedMessage, closeWhenSaved ? 1 : 0, reinterpret_cast<LPARAM>(answer))) {
                delete answer;  // the window is gone
            }
        },
        false);
    if (queued) {
        shown_ = form;
    } else {
        saved("The client did not take the settings; try again.", false);
    }
}

void SettingsDialog::saved(const std::string& answer, bool closeWhenSaved) {
    saving_ = false;
    enableButtons(true);
    if (answer.empty() && closeWhenSaved) {
        DestroyWindow(window_);
        return;
    }
    showProblem(answer.empty() ? "Saved." : answer);
}

// ---- The services

namespace services {

int settingsWindowOffer() {
    return kInTheClientsThread;  // the dialog runs its own loop there
}

void openSettingsWindow(void* /*parent*/, SettingsActions actions) {
    if (MessageWindow::mainThreadId() == 0) {
        return;  // the services do not run: nothing could save
    }
    OpenWindow& state = open();
    const bool mainThread = onMainThread();
    HWND shown = nullptr;
    bool opening = false;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        if (state.window != nullptr || state.closing || state.inside > 0) {
            // Open already (or opening: another call is filling it), or shutting down.
            shown = state.window;
        } else {
            opening = true;
            ++state.inside;
            ResetEvent(state.allOut);
            state.thread = GetCurrentThreadId();
            if (state.foreignThread != nullptr) {
                CloseHandle(state.foreignThread);
            }
            state.foreignThread = mainThread ? nullptr : OpenThread(SYNCHRONIZE, FALSE, state.thread);
        }
    }
    if (!opening) {
        if (shown != nullptr) {
            bringToFront(shown);
        }
        return;
    }
    SettingsForm form;
    const bool filled = dispatchToMainThread([&form, &actions] { form = actions.inForce(); }, true);
    HWND window = filled ? SettingsDialog::create(form, actions) : nullptr;
    bool closing = false;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        closing = state.closing;
        state.window = closing ? nullptr : window;
    }
    if (window != nullptr && closing) {
        DestroyWindow(window);
    } else if (window != nullptr) {
        bringToFront(window);
        if (!mainThread) {
            runLoop(window);
        }
    }
    const std::lock_guard<std::mutex> held(state.lock);
    if (--state.inside == 0) {
        SetEvent(state.allOut);
    }
}

void closeSettingsWindow() {
    OpenWindow& state = open();
    HWND window = nullptr;
    DWORD thread = 0;
    bool wasInside = false;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        state.closing = true;
        window = state.window;
        thread = state.thread;
        wasInside = state.inside > 0;
    }
    if (window != nullptr && thread == GetCurrentThreadId()) {
        DestroyWindow(window);  // modeless on this thread
    } else if (window != nullptr) {
        PostMessageW(window, WM_CLOSE, 0, 0);  // its own loop takes it down
    }
    const ULONGLONG start = GetTickCount64();
    waitServingSentMessages(state.allOut, kCloseWaitMs);
    HANDLE foreign = nullptr;
    {
        const std::lock_guard<std::mutex> held(state.lock);
        foreign = state.foreignThread;
        state.foreignThread = nullptr;
    }
    if (foreign != nullptr && wasInside) {
        // The client's thread ends once configure has returned: then no code of the module
        // is left on it. One that goes on to other work ends the wait with the bound.
        const ULONGLONG spent = GetTickCount64() - start;
        WaitForSingleObject(foreign, spent < kThreadWaitMs ? static_cast<DWORD>(kThreadWaitMs - spent) : 0);
    }
    if (foreign != nullptr) {
        CloseHandle(foreign);
    }
}

}  // namespace services
