#pragma once
// What the core needs of the system it runs on, and nothing more: the clipboard, a timer and
// the hand-off to the main thread, the settings file, and a few file operations. Each platform
// defines these in its own folder (src/platform_qt for Linux, src/platform_win32 for Windows),
// around the logic every platform shares (src/platform_common: the timer's deadline, the
// settings file's reader); the core includes no system header.
//
// Texts and paths are UTF-8. Everything here is called on the main thread, and every callback
// is made there; none of it throws.

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace services {

// Around everything else: the module's first initialisation makes what the services need (a
// platform may need a window for its messages), its shutdown takes that down again, so that
// the client can unload the module and load it again.
void startServices();
void stopServices();

// Clipboard: the watch calls back each time the clipboard's text may have changed, until it
// is destroyed.
class ClipboardWatch {
public:
    virtual ~ClipboardWatch() = default;
};
// Null where the process has no clipboard to watch.
std::unique_ptr<ClipboardWatch> watchClipboard(std::function<void()> changed);
// The clipboard's text now; "" when it holds none.
std::string clipboardText();

// A single-shot timer on the main thread.
class Timer {
public:
    virtual ~Timer() = default;
    // Starts the timer, or starts it again from now when it runs.
    virtual void start(int milliseconds) = 0;
    virtual void stop() = 0;
    virtual bool active() const = 0;
    // The time left until it fires; -1 when it does not run.
    virtual int remainingMs() const = 0;
};
std::unique_ptr<Timer> makeSingleShotTimer(std::function<void()> fired);

// Whether the caller runs on the main thread (or there is no main thread to hand work to).
bool onMainThread();
// Runs the work on the main thread: at once when called there, otherwise queued; with wait,
// the caller blocks until it has run. The work must own copies of what it reads. False when
// the main thread's queue did not take it (the system refused it, or the services were just
// stopped): the work is then dropped unrun, for the caller to report.
bool dispatchToMainThread(std::function<void()> work, bool wait);

// The settings file "valdra_radio/settings.ini" under a configuration folder. A key's value
// has a field here, and a line in the platforms' reader (src/platform_common/settings_keys.h).
struct SettingsFile {
    std::optional<std::string> channelPath;
    std::optional<std::string> channelPassword;
    std::optional<std::string> shortRadioEar;  // each radio set's ear and volume, as written
    std::optional<std::string> shortRadioVolume;
    std::optional<std::string> longRadioEar;
    std::optional<std::string> longRadioVolume;
    bool othersCanRead = false;  // a user other than the owner may read it
    std::string shownPath;       // the file's path as the log shows it
};
// Nothing when the folder ("": none) holds no such file.
std::optional<SettingsFile> readSettingsFile(const std::string& configFolder);
// Sets the keys whose field holds a value (the others, and every other line and comment of
// the file, stay as they are), making the file and its folder when missing; the file is
// replaced whole, and a new one is readable by its owner alone (it holds the password).
// False when nothing was written: no folder, a file that cannot be read, or one whose text
// would not read back as set.
bool writeSettingsFile(const std::string& configFolder, const SettingsFile& values);
// An environment variable; nothing when unset (an empty value is set).
std::optional<std::string> environmentVariable(const char* name);

// Files.
// The user's configuration folder, for a client that tells none; "" when unknown.
std::string userConfigFolder();
// The path of a relative path ("/"-separated) under a folder.
std::string childPath(const std::string& folder, const std::string& relative);
// Creates the folder and those above it; true when it exists afterwards.
bool makeFolders(const std::string& folder);
// The file's bytes; nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);
// Replaces the file whole or not at all.
bool writeFileAtomically(const std::string& path, const std::string& bytes);
// The path as the client's calls take it and the log shows it.
std::string clientPath(const std::string& path);

}  // namespace services
