/*
 * Serves a module loaded in this Windows process to the client at the other end of standard input
 * and output. The main thread runs a message loop and takes events, records and panel calls
 * between messages, drawn to them by kWakeMessage. A second thread answers voice and mix blocks on
 * the audio channel, so sound need not wait for the main thread's requests. Each request handled
 * gets one kDone frame on its own channel, into which the handler has written its results in a
 * fixed order.
 */
#include "player/windows/bridge.h"

#include "player/windows/game_clipboard.h"
#include "win32_text.h"

using bridge::FrameReader;
using bridge::FrameWriter;

namespace {

// Posted to the thread and not to a window, so the loops also check for a null hwnd before taking
// a message for a wake.
const UINT kWakeMessage = WM_APP + 0x300;
// Messages waiting for the module (its clipboard listener's turn among them, queued by the time
// the clipboard is closed) are handled before a record's write is answered; then an empty queue
// ends the wait.
const DWORD kSettleMs = 0;

// Turns a null from the module into an empty text, since a std::string may not be built from null.
std::string text(const char* value) {
    return value != nullptr ? value : "";
}

}  // namespace

// Must be constructed on the thread that will call run(), because the wakes are posted to the
// thread id taken here.
Bridge::Bridge(const std::wstring& modulePath)
    : module_(win32_text::utf8(modulePath)),
      link_(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE),
            [this] { PostThreadMessageW(mainThread_, kWakeMessage, 0, 0); }),
      slots_(link_),
      mainThread_(GetCurrentThreadId()) {}

// audioLoop() uses the link and the module, so it has to end before the members are destroyed.
Bridge::~Bridge() {
    if (audio_.joinable()) {
        audio_.join();
    }
}

int Bridge::run() {
    // The thread's message queue exists before the reader may post to it.
    MSG message;
    PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
    SlotTable::setThreadChannel(bridge::kMainChannel);
    link_.start();
    audio_ = std::thread([this] { audioLoop(); });
    // GetMessageW answers 0 for WM_QUIT and -1 for an error; either ends the loop.
    while (!quitting_ && GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (message.hwnd == nullptr && message.message == kWakeMessage) {
            handleMainRequests();
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // The client's end is closed once it has heard the quit's answer; the audio thread ends then.
    return 0;
}

void Bridge::handleMainRequests() {
    // A call that arrives while a request is being handled does nothing, so requests never nest.
    if (handling_) {
        return;
    }
    PipeLink::Frame request;
    // One wake empties the whole queue, so a later wake may find nothing left to do.
    while (!quitting_ && link_.nextRequest(bridge::kMainChannel, false, &request)) {
        handleMainRequest(request);
    }
    // With the link closed no request can come to end the loop, so it is ended here.
    if (link_.closed()) {
        quitting_ = true;
    }
}

void Bridge::handleMainRequest(const PipeLink::Frame& bytes) {
    FrameReader request(bytes);
    FrameWriter done(bridge::kDone);
    const bridge::Kind kind = request.kind();
    // Without a module, kInfo still reports the load error and kQuit still quits; anything else is
    // answered with an empty kDone.
    if (!module_.loaded() && kind != bridge::kInfo && kind != bridge::kQuit) {
        link_.send(bridge::kMainChannel, done);
        return;
    }
    handling_ = true;
    switch (kind) {
        case bridge::kInfo:
            info(done);
            break;
        case bridge::kStart:
            start(request, done);
            break;
        case bridge::kShutdown:
            module_.shutdown();
            break;
        case bridge::kConnectStatus: {
            // Fields are read in the order they were written. C++ leaves the order of evaluating
            // arguments open, so all but the last are read into locals before the call.
            const uint64_t connection = request.u64();
            const int status = request.i32();
            module_.onConnectStatusChangeEvent(connection, status, request.u32());
            break;
        }
        case bridge::kTalkStatus: {
            const uint64_t connection = request.u64();
            const int status = request.i32();
            const int whisper = request.i32();
            module_.onTalkStatusChangeEvent(connection, status, whisper, request.u16());
            break;
        }
        case bridge::kCommand: {
            const uint64_t connection = request.u64();
            const std::string plugin = request.text();
            const std::string command = request.text();
            const uint16_t invoker = request.u16();
            const std::string name = request.text();
            const std::string uid = request.text();
            module_.onPluginCommandEvent(connection, plugin.c_str(), command.c_str(), invoker, name.c_str(),
                                         uid.c_str());
            break;
        }
        case bridge::kRecord:
            writeRecord(request.text());
            break;
        case bridge::kInfoData:
            infoData(request, done);
            break;
        case bridge::kInitMenus:
            initMenus(done);
            break;
        case bridge::kMenuItem: {
            const uint64_t connection = request.u64();
            const int type = request.i32();
            const int id = request.i32();
            panel_.chooseMenuItem(connection, type, id, request.u64());
            break;
        }
        case bridge::kPanelLedger:
            panelLedger(done);
            break;
        case bridge::kQuit:
            // Sets only the flag, so the answer below still goes out before the loop ends.
            quitting_ = true;
            break;
        default:
            SlotTable::fault("the bridge got a request it does not know");
            break;
    }
    handling_ = false;
    link_.send(bridge::kMainChannel, done);
}

void Bridge::info(FrameWriter& done) {
    // The first byte decides what follows: after 0 the load error, after 1 the name, version and
    // interface number.
    done.u8(module_.loaded() ? 1 : 0);
    if (!module_.loaded()) {
        done.text(module_.error());
        return;
    }
    done.text(text(module_.name()));
    done.text(text(module_.version()));
    done.i32(module_.apiVersion());
}

void Bridge::start(FrameReader& request, FrameWriter& done) {
    const std::string commandId = request.text();
    // The slots must be in place before init(), which may call them; the id is registered after
    // it.
    module_.setFunctionPointers(slots_.table());
    done.i32(module_.init());
    module_.registerPluginID(commandId.c_str());
}

// The texts cross the bridge; the blocks they came in go back to the module here, at once.
void Bridge::infoData(FrameReader& request, FrameWriter& done) {
    const uint64_t connection = request.u64();
    const uint64_t id = request.u64();
    const std::optional<std::string> text = panel_.infoData(connection, id, request.i32());
    // The flag tells a module that gave no text from one that gave an empty text.
    done.u8(text ? 1 : 0);
    done.text(text.value_or(std::string()));
}

void Bridge::initMenus(FrameWriter& done) {
    std::string icon;
    const std::vector<sim::MenuEntry> entries = panel_.initMenus(&icon);
    // The count goes first so that the reader knows how many entries to take before the icon.
    done.u32(static_cast<uint32_t>(entries.size()));
    for (const sim::MenuEntry& entry : entries) {
        done.i32(entry.type);
        done.i32(entry.id);
        done.text(entry.text);
        done.text(entry.icon);
    }
    done.text(icon);
}

void Bridge::panelLedger(FrameWriter& done) {
    const sim::PanelLedger& ledger = panel_.ledger();
    // Both totals and the number of faults come before the fault texts, in the order the reader
    // must take them.
    done.u32(static_cast<uint32_t>(ledger.handedOut));
    done.u32(static_cast<uint32_t>(ledger.givenBack));
    done.u32(static_cast<uint32_t>(ledger.faults.size()));
    for (const std::string& fault : ledger.faults) {
        done.text(fault);
    }
}

// The game wrote its record: the module's listener reads it as it would the game's, and what
// it does about it is done before the write is answered, as a client's own clipboard would.
void Bridge::writeRecord(const std::string& text) {
    if (!GameClipboard::write(text)) {
        SlotTable::fault("the bridge could not write the record onto the clipboard");
        return;
    }
    pumpPendingMessages();
}

void Bridge::pumpPendingMessages() {
    MSG message;
    for (;;) {
        // Dispatching a message can queue more, so the queue is emptied again until the wait below
        // times out.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                // PM_REMOVE has taken WM_QUIT off the queue, so run() would not see it; the flag
                // carries it there.
                quitting_ = true;
                return;
            }
            if (message.hwnd == nullptr && message.message == kWakeMessage) {
                continue;  // the loop looks at the requests again when this one is answered
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, kSettleMs, QS_ALLINPUT) == WAIT_TIMEOUT) {
            return;
        }
    }
}

void Bridge::audioLoop() {
    SlotTable::setThreadChannel(bridge::kAudioChannel);
    PipeLink::Frame bytes;
    // This thread has no message loop to wake it, so it waits for requests here until the link has
    // no more to give.
    while (link_.nextRequest(bridge::kAudioChannel, true, &bytes)) {
        FrameReader request(bytes);
        FrameWriter done(bridge::kDone);
        const bridge::Kind kind = request.kind();
        if (kind == bridge::kVoice) {
            voice(request, done);
        } else if (kind == bridge::kMix) {
            mix(request, done);
        }
        // A kind that is neither voice nor mix gets an empty kDone.
        link_.send(bridge::kAudioChannel, done);
    }
}

void Bridge::voice(FrameReader& request, FrameWriter& done) {
    const uint64_t connection = request.u64();
    const uint16_t client = request.u16();
    const int frames = request.i32();
    const int channels = request.i32();
    std::vector<short> samples = request.samples();
    // A frame holds one sample per channel, so 480 frames of 2 channels need 960 shorts. Resizing
    // gives the module that many even when fewer came, with zeros for the rest.
    samples.resize(static_cast<size_t>(frames) * channels);
    module_.onEditPlaybackVoiceDataEvent(connection, client, samples.data(), frames, channels);
    // The module edits the block in place, so the same buffer goes back as the answer.
    done.samples(samples.data(), samples.size());
}

void Bridge::mix(FrameReader& request, FrameWriter& done) {
    const uint64_t connection = request.u64();
    const int frames = request.i32();
    const int channels = request.i32();
    // One u32 per channel comes ahead of the fill value and the samples, so the channel count must
    // be read first.
    std::vector<unsigned int> speakers(static_cast<size_t>(channels));
    for (unsigned int& speaker : speakers) {
        speaker = request.u32();
    }
    unsigned int fill = request.u32();
    std::vector<short> samples = request.samples();
    samples.resize(static_cast<size_t>(frames) * channels);
    // Both fill and the samples may be changed by the module, so both go back, fill first.
    module_.onEditMixedPlaybackVoiceDataEvent(connection, samples.data(), frames, channels, speakers.data(), &fill);
    done.u32(fill);
    done.samples(samples.data(), samples.size());
}
