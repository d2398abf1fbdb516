#include "player/player_program.h"

#include "common/message_link.h"
#include "common/monotonic_clock.h"
#include "player/bridged_plugin.h"
#include "player/client/plugin_library26.h"
#include "player/client/sim_audio.h"
#include "player/speech_bank.h"
#include "scenario/radio_outputs.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QLocalSocket>
#include <QTimer>

namespace sim {

namespace {

constexpr int kInputDeactivated = 10;
constexpr int kStatusEstablished = 4;
constexpr int kMemoryWarmUpMs = 10000;

std::vector<std::string> pathNames(const QString& path) {
    std::vector<std::string> names;
    for (const QString& name : path.split('/')) {
        names.push_back(name.toStdString());
    }
    return names;
}

}  // namespace

PlayerProgram::PlayerProgram(const QString& name, const QString& serverName)
    : name_(name), serverName_(serverName), noteTimer_(new QTimer(this)) {
    noteTimer_->setSingleShot(true);
    noteTimer_->setInterval(40);
    connect(noteTimer_, &QTimer::timeout, this, &PlayerProgram::inspectNow);
}

PlayerProgram::~PlayerProgram() {
    audioThread_.reset();
    if (running_ && library_) {
        library_->shutdown();
    }
}

bool PlayerProgram::connectToServer() {
    auto* socket = new QLocalSocket();
    socket->connectToServer(serverName_);
    if (!socket->waitForConnected(10000)) {
        delete socket;
        return false;
    }
    link_ = new MessageLink(socket, this);
    connect(link_, &MessageLink::received, this, &PlayerProgram::onMessage);
    connect(link_, &MessageLink::closed, this, &PlayerProgram::onServerGone);
    link_->send(QJsonObject{{"type", "hello"}, {"name", name_}});
    return true;
}

// The plugin's own timer (the idle timeout) acts outside any event this process delivers:
// look at what it did once it has run.
bool PlayerProgram::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Timer && running_) {
        queueInspection();
    }
    return QObject::eventFilter(watched, event);
}

void PlayerProgram::onMessage(const QJsonObject& message) {
    const QString type = message["type"].toString();
    if (type == "setup") {
        setup(message);
        return;
    }
    if (!observer_) {
        return;
    }
    if (type == "start") {
        epochMs_ = message["epoch"].toDouble();
        return;
    }
    observer_->advance(scenarioNow());
    if (type == "record" || type == "expectRecord") {
        applyRecord(message);
    } else if (type == "speech") {
        applySpeech(message);
    } else if (type == "command") {
        deliverCommand(message);
    } else if (type == "talk") {
        deliverTalk(message);
    } else if (type == "clientMoved") {
        applyClientMoved(message);
    } else if (type == "move") {
        applyOwnMove(message);
    } else if (type == "connection") {
        applyConnection(message);
    } else if (type == "radioOutputs") {
        observer_->setRadioOutputs(RadioOutputs::fromJson(message["radioOutputs"].toObject()));
        return;
    } else if (type == "query") {
        answerQuery(message);
        return;
    } else if (type == "panel") {
        readInfoPanel();
        link_->send(
            QJsonObject{{"type", "panel"}, {"lines", QJsonArray::fromStringList(infoPanel_)}, {"t", scenarioNow()}});
        return;
    } else if (type == "leave" || type == "finish") {
        endSession(type == "leave");
        return;
    }
    settleEvent();
}

void PlayerProgram::onServerGone() {
    // The coordinator is gone: nobody is left to report to.
    QCoreApplication::exit(3);
}

void PlayerProgram::setup(const QJsonObject& message) {
    epochMs_ = message["epoch"].toDouble();
    x11_ = message["x11"].toBool();
    // A Windows player's module runs under Wine behind its bridge.
    if (message["platform"].toString().startsWith("win")) {
        bridged_ = BridgedPlugin::Setup{message["wineRun"].toString().toStdString(),
                                        message["bridge"].toString().toStdString(), std::string(),
                                        message["wineDir"].toString().toStdString()};
    }
    commandId_ = message["commandId"].toString().toStdString();
    client_.configPath = message["configPath"].toString().toStdString();
    client_.pluginPath = client_.configPath + "/plugins";  // where a client keeps its plugins
    microphone_ = std::make_unique<Microphone>(microphoneModeNamed(message["microphone"].toString()));
    buildModel(message);
    installHooks();
    std::map<ClientId, QString> names;
    for (const QJsonValue& player : message["players"].toArray()) {
        names[static_cast<ClientId>(player.toObject()["id"].toInt())] = player.toObject()["name"].toString();
    }
    observer_ = std::make_unique<ListenerObserver>(
        client_, system_, [this](const QString& kind, const QString& text, double atMs) { note(kind, text, atMs); });
    observer_->setNames(names);
    observer_->setRadioOutputs(RadioOutputs::fromJson(message["radioOutputs"].toObject()));
    loadSpeech(message["speech"].toArray());
    capturePath_ = message["capture"].toString();
    QCoreApplication::instance()->installEventFilter(this);
    // Connected before the plugin connects its own slot, so this one sees a record first.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &PlayerProgram::onClipboardChanged);
    // A voice client without the plugin still sits on the server, talks and sends raw commands.
    const QString plugin = message["plugin"].toString();
    if (!plugin.isEmpty() && !loadPlugin(plugin)) {
        return;
    }
    connectSteps(message["clients"].toArray());
    observer_->inspect(scenarioNow(), microphone_->state());
    link_->send(QJsonObject{{"type", "ready"},
                            {"pluginName", library_ ? QString::fromStdString(library_->name()) : QString()},
                            {"pluginVersion", library_ ? QString::fromStdString(library_->version()) : QString()},
                            {"api", library_ ? library_->api() : 0}});
}

void PlayerProgram::buildModel(const QJsonObject& message) {
    client_.ownId = static_cast<ClientId>(message["id"].toInt());
    client_.currentConnection = kConnection;
    client_.setStatus(kConnection, 0);
    for (const QJsonValue& value : message["channels"].toArray()) {
        const QJsonObject channel = value.toObject();
        const ChannelId id =
            client_.addChannel(pathNames(channel["path"].toString()), channel["password"].toString().toStdString());
        if (id != static_cast<ChannelId>(channel["id"].toInt())) {
            fatal(QString("channel %1 got id %2 in the voice client and %3 on the server")
                      .arg(channel["path"].toString())
                      .arg(id)
                      .arg(channel["id"].toInt()));
        }
    }
    system_ = audio().createSystem();
    client_.playbackSystem = system_;
    client_.setPreprocessor("vad", microphone_->initialVad());
    client_.setSelfInt(kInputDeactivated, microphone_->initialInputDeactivated());
}

void PlayerProgram::installHooks() {
    client_.onSend = [this](const SentCommand& command) {
        link_->send(QJsonObject{{"type", "send"},
                                {"text", QString::fromStdString(command.text)},
                                {"commandId", QString::fromStdString(command.commandId)},
                                {"targetMode", command.targetMode},
                                {"sentAt", monotonicMs()}});
    };
    client_.onMove = [this](ClientId client, ChannelId channel, const std::string& password) {
        return requestMove(client, channel, password);
    };
    client_.onFlush = [this]() {
        microphone_->flushInputDeactivated(client_.selfInt(kInputDeactivated));
        queueMicrophoneEvaluation();
    };
    client_.onPreprocessorSet = [this](const std::string& name, const std::string& value) {
        if (name == "vad") {
            microphone_->setVad(value);
            queueMicrophoneEvaluation();
        }
    };
}

bool PlayerProgram::loadPlugin(const QString& path) {
    std::string error;
    if (bridged_) {
        bridged_->module = path.toStdString();
        library_ = BridgedPlugin::open(*bridged_, &error);
    } else {
        library_ = LoadedPlugin::open(path.toStdString(), &error);
    }
    if (!library_) {
        fatal(QString("cannot load the plugin %1: %2").arg(path, QString::fromStdString(error)));
        return false;
    }
    library_->setActivityHook([this]() { queueInspection(); });
    library_->start(client_, commandId_);
    running_ = true;
    startPanel();
    const LoadedPlugin::VoiceCallbacks callbacks = library_->voiceCallbacks();
    if (callbacks.voice && callbacks.mix) {
        // The current client edits voices on its own audio thread; what it measures there is
        // looked at on this thread.
        audioThread_ = std::make_unique<ClientAudioThread>(
            callbacks.voice, callbacks.mix, kConnection,
            [this]() { QMetaObject::invokeMethod(this, "inspectAudio", Qt::QueuedConnection); }, speech_);
        observer_->setAudioThread(audioThread_.get());
        openCapture();
        audioThread_->start();
    } else if (!capturePath_.isEmpty()) {
        // An early client plays voices through its audio system; for the rendering, an audio
        // thread of the same kind plays what that system holds, and keeps it.
        fmodPlayback_ = std::make_unique<FmodPlayback>();
        FmodPlayback* playback = fmodPlayback_.get();
        audioThread_ = std::make_unique<ClientAudioThread>(
            [playback](uint64_t, uint16_t speaker, short* samples, int frames, int channels) {
                playback->voice(speaker, samples, frames, channels);
            },
            [playback](uint64_t, short* samples, int frames, int channels, const unsigned int*, unsigned int* fill) {
                playback->mix(samples, frames, channels, fill);
            },
            kConnection, nullptr, speech_);
        openCapture();
        audioThread_->start();
    }
    return true;
}

void PlayerProgram::loadSpeech(const QJsonArray& speakers) {
    for (const QJsonValue& value : speakers) {
        const QJsonObject speaker = value.toObject();
        speech_.setPhrase(static_cast<ClientId>(speaker["id"].toInt()),
                          SpeechBank::load(speaker["file"].toString(), SpeechSignal::kPeak));
    }
}

void PlayerProgram::openCapture() {
    if (capturePath_.isEmpty()) {
        return;
    }
    capture_ = std::fopen(QFile::encodeName(capturePath_).constData(), "wb");
    if (!capture_) {
        fatal("cannot write " + capturePath_);
        return;
    }
    audioThread_->captureTo(capture_);
}

void PlayerProgram::closeCapture() {
    if (capture_) {
        std::fclose(capture_);
        capture_ = nullptr;
    }
}

// Connecting, as the voice client reports it: status 1 to 4, the server's clients known
// from status 3 on.
void PlayerProgram::connectSteps(const QJsonArray& clients) {
    for (int status = 1; status <= kStatusEstablished; ++status) {
        if (status == 3) {
            addClients(clients);
        }
        client_.setStatus(kConnection, status);
        if (running_) {
            library_->connectStatus(kConnection, status);
        }
    }
    // The plugin watches the clipboard from status 4 on; this runs after its slot.
    disconnect(afterClipboard_);
    afterClipboard_ =
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &PlayerProgram::afterClipboardChanged);
    microphone_->setConnected(true);
    updateTalking();
}

void PlayerProgram::addClients(const QJsonArray& clients) {
    for (const QJsonValue& value : clients) {
        const QJsonObject entry = value.toObject();
        client_.addClient(static_cast<ClientId>(entry["id"].toInt()), static_cast<ChannelId>(entry["channel"].toInt()));
    }
}

void PlayerProgram::applyRecord(const QJsonObject& message) {
    if (message.contains("short")) {
        observer_->setOwnFrequencies(message["short"].toInt(), message["long"].toInt());
        const QJsonArray position = message["position"].toArray();
        observer_->setOwnPosition(position[0].toDouble(), position[1].toDouble(), position[2].toDouble());
    }
    if (x11_ && !bridged_) {
        // The record comes through the X clipboard; its lag is taken when it arrives.
        pendingRecordDues_.push_back(message["due"].toDouble());
        return;
    }
    measureScheduled(message);
    if (running_ && !library_->writeRecord(message["text"].toString().toStdString())) {
        QGuiApplication::clipboard()->setText(message["text"].toString(), QClipboard::Clipboard);
    }
    recordArrived();
}

void PlayerProgram::onClipboardChanged() {
    if (!x11_ || pendingRecordDues_.empty()) {
        return;
    }
    scheduledLag_.add(monotonicMs() - pendingRecordDues_.front());
    pendingRecordDues_.pop_front();
    observer_->advance(scenarioNow());
    recordArrived();
    queueInspection();
}

// A record that came through the X clipboard has been applied: what it changed of the
// microphone is in force before the next one, as for every other event.
void PlayerProgram::afterClipboardChanged() {
    if (!x11_) {
        return;
    }
    settleEvent();
}

void PlayerProgram::applySpeech(const QJsonObject& message) {
    measureScheduled(message);
    microphone_->setSpeaking(message["on"].toBool());
    updateTalking();
}

void PlayerProgram::deliverCommand(const QJsonObject& message) {
    measureRelayed(message);
    const ClientId sender = static_cast<ClientId>(message["from"].toInt());
    const ConnectionId connection =
        message["connection"].toInt() == 0 ? kConnection : static_cast<ConnectionId>(message["connection"].toInt());
    const QByteArray text = message["text"].toString().toUtf8();
    if (connection == kConnection && sender != client_.ownId) {
        observer_->commandReceived(sender, QString::fromUtf8(text));
    }
    refreshAudioVoices(true);
    if (running_) {
        library_->command(connection, message["commandId"].toString().toStdString(), text.toStdString(), sender);
    }
}

void PlayerProgram::deliverTalk(const QJsonObject& message) {
    measureRelayed(message);
    const ClientId speaker = static_cast<ClientId>(message["client"].toInt());
    const bool on = message["on"].toBool();
    // Voice from a client this voice client does not know yet plays once the client is known;
    // an end that came after the client left is told to nobody.
    if (!on) {
        unknownVoices_.erase(speaker);
        if (voices_.count(speaker) != 0) {
            endVoice(speaker);
        }
        return;
    }
    if (client_.channelOf(speaker) == 0) {
        unknownVoices_.insert(speaker);
        return;
    }
    startVoice(speaker);
}

void PlayerProgram::startVoice(ClientId speaker) {
    if (voices_.count(speaker) != 0) {
        return;
    }
    voices_.insert(speaker);
    FMOD::Channel* channel = audio().createVoiceChannel(system_);
    observer_->voiceStarted(speaker, channel);
    if (running_) {
        library_->talkStatus(kConnection, true, speaker);
        library_->voiceChannelCreated(kConnection, speaker, channel);
    }
}

void PlayerProgram::endVoice(ClientId speaker) {
    voices_.erase(speaker);
    observer_->voiceStopped(speaker);
    if (running_) {
        library_->talkStatus(kConnection, false, speaker);
    }
}

void PlayerProgram::applyClientMoved(const QJsonObject& message) {
    measureRelayed(message);
    const ClientId client = static_cast<ClientId>(message["client"].toInt());
    const ChannelId channel = static_cast<ChannelId>(message["channel"].toInt());
    if (channel != 0) {
        client_.addClient(client, channel);
        observer_->clientJoined(client);
        if (unknownVoices_.erase(client) != 0) {
            startVoice(client);
        }
        return;
    }
    unknownVoices_.erase(client);
    // A client that leaves while talking stops talking here first.
    if (voices_.count(client) != 0) {
        endVoice(client);
    }
    client_.removeClient(client);
    observer_->clientLeft(client, scenarioNow());
}

// The user moves through the voice client's own window, password typed in: only the
// server's answer counts.
void PlayerProgram::applyOwnMove(const QJsonObject& message) {
    measureScheduled(message);
    const ChannelId channel = static_cast<ChannelId>(message["channel"].toInt());
    link_->send(QJsonObject{{"type", "move"}, {"channel", static_cast<qint64>(channel)}, {"at", monotonicMs()}});
}

void PlayerProgram::applyConnection(const QJsonObject& message) {
    measureScheduled(message);
    if (message["state"].toString() == "back") {
        connectSteps(message["clients"].toArray());
        return;
    }
    client_.setStatus(kConnection, 0);
    microphone_->setConnected(false);
    updateTalking();
    if (running_) {
        library_->connectStatus(kConnection, 0);
    }
    voices_.clear();
    unknownVoices_.clear();
    for (ClientId client : client_.clients()) {
        client_.removeClient(client);
        if (client != client_.ownId) {
            observer_->clientLeft(client, scenarioNow());
        }
    }
}

void PlayerProgram::answerQuery(const QJsonObject& message) {
    measureScheduled(message);
    observer_->inspect(scenarioNow(), microphone_->state());
    QJsonObject reply = observer_->snapshot(message["since"].toDouble());
    readInfoPanel();
    reply["infoPanel"] = QJsonArray::fromStringList(infoPanel_);
    reply["pluginApi"] = library_ ? library_->api() : 0;
    reply["type"] = "snapshot";
    reply["id"] = message["id"];
    reply["t"] = scenarioNow();
    link_->send(reply);
}

// The voice client shuts its plugins down before it closes; what the plugin leaves behind
// is the ledger.
void PlayerProgram::endSession(bool leaving) {
    observer_->inspect(scenarioNow(), microphone_->state());
    const QJsonObject heard = observer_->heardSummary();
    const int memoryEndKb = statusKb("VmHWM:");
    audioThread_.reset();  // the client stops the plugin's audio before it shuts the plugin down
    fmodPlayback_.reset();
    closeCapture();
    observer_->setAudioThread(nullptr);
    readInfoPanel();  // what the panel says at the end, before the client shuts the plugin down
    if (running_) {
        library_->shutdown();
        running_ = false;
    }
    const QJsonObject panel = panelSummary();
    observer_->inspect(scenarioNow(), microphone_->state());
    observer_->flushHeldNotes();
    const QJsonObject ledger = observer_->ledger();
    library_.reset();
    link_->send(QJsonObject{
        {"type", "summary"},
        {"leaving", leaving},
        {"panel", panel},
        {"heard", heard},
        {"ledger", ledger},
        {"lag", QJsonObject{{"scheduled", scheduledLag_.toJson()}, {"relayed", relayedLag_.toJson()}}},
        {"memory", QJsonObject{{"startKb", memoryStartKb_ != 0 ? memoryStartKb_ : memoryEndKb},
                               {"endKb", memoryEndKb},
                               {"rssEndKb", statusKb("VmRSS:")}}},
    });
    link_->drain();
    QCoreApplication::exit(0);
}

// The voice client checks what it can itself and asks the server; the own client changes
// channel once the server tells it so, as every other client learns of the move.
unsigned int PlayerProgram::requestMove(ClientId client, ChannelId channel, const std::string& password) {
    const Channel* target = client_.channel(channel);
    const unsigned int code = target == nullptr                                           ? kErrNoSuchChannel
                              : !target->password.empty() && target->password != password ? kErrBadPassword
                              : client_.channelOf(client) == 0                            ? kErrNoSuchClient
                                                                                          : kOk;
    if (code != kOk) {
        // Told with the number the plugin's interface gives it.
        const bool api26 = library_ && library_->api() == 26;
        const unsigned int told = api26 && code == kErrBadPassword ? api26::kErrorBadChannelPassword : code;
        link_->send(QJsonObject{{"type", "moveRefused"},
                                {"client", client},
                                {"channel", static_cast<qint64>(channel)},
                                {"code", static_cast<qint64>(told)}});
        return code;
    }
    link_->send(QJsonObject{
        {"type", "move"}, {"client", client}, {"channel", static_cast<qint64>(channel)}, {"at", monotonicMs()}});
    return kOk;
}

// ---- the client's info panel and Plugins menu

// The client reads the menus once after init, and shows the own client's panel; a request to
// show it anew is answered after the plugin's call returns, as the client's event loop does.
void PlayerProgram::startPanel() {
    std::string icon;
    menus_ = library_->initMenus(&icon);
    menuIcon_ = QString::fromStdString(icon);
    client_.onInfoUpdate = [this](const InfoUpdateRequest& request) {
        if (request.itemType == 2 && request.itemId == client_.ownId) {
            queueInfoPanel();
        }
    };
    readInfoPanel();
}

void PlayerProgram::queueInfoPanel() {
    if (infoPanelQueued_) {
        return;
    }
    infoPanelQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        infoPanelQueued_ = false;
        readInfoPanel();
    });
}

void PlayerProgram::readInfoPanel() {
    if (!running_ || !library_) {
        return;
    }
    const std::optional<std::string> text = library_->infoData(kConnection, client_.ownId, 2);
    infoPanel_.clear();
    if (text) {
        for (const std::string& line : panelLines(*text)) {
            infoPanel_ << QString::fromStdString(line);
        }
    }
}

// What the panel said last, the menus, how often the plugin asked for the panel anew, and
// what it handed out that never went back to it.
QJsonObject PlayerProgram::panelSummary() {
    QJsonArray menus;
    for (const MenuEntry& entry : menus_) {
        menus.append(QJsonObject{{"type", entry.type}, {"id", entry.id}, {"text", QString::fromStdString(entry.text)}});
    }
    const PanelLedger ledger = library_ ? library_->panelLedger() : PanelLedger{};
    QJsonArray faults;
    for (const std::string& fault : ledger.faults) {
        faults.append(QString::fromStdString(fault));
    }
    return QJsonObject{{"lines", QJsonArray::fromStringList(infoPanel_)},
                       {"menus", menus},
                       {"menuIcon", menuIcon_},
                       {"updatesAsked", static_cast<qint64>(client_.infoUpdateRequests().size())},
                       {"handedOut", static_cast<qint64>(ledger.handedOut)},
                       {"neverFreed", static_cast<qint64>(ledger.neverFreed())},
                       {"faults", faults}};
}

void PlayerProgram::updateTalking() {
    const bool talking = microphone_->talking();
    if (talking == talking_) {
        return;
    }
    talking_ = talking;
    client_.setOwnTalking(talking);  // what the client answers when asked whether the user talks
    link_->send(QJsonObject{{"type", "talk"}, {"on", talking}, {"at", monotonicMs()}});
    if (running_ && client_.status(kConnection) == kStatusEstablished) {
        library_->talkStatus(kConnection, talking, client_.ownId);
    }
}

// Settings the plugin changes take effect once its call has returned, as the voice client
// sends the next voice packet after that.
void PlayerProgram::queueMicrophoneEvaluation() {
    if (!microphoneQueued_) {
        microphoneQueued_ = true;
        QMetaObject::invokeMethod(this, "evaluateMicrophone", Qt::QueuedConnection);
    }
}

void PlayerProgram::evaluateMicrophone() {
    microphoneQueued_ = false;
    updateTalking();
    queueInspection();
}

// What the plugin changed of the microphone is in force before the next event arrives;
// what it did is looked at once the events that arrived together are through.
void PlayerProgram::settleEvent() {
    if (microphoneQueued_) {
        evaluateMicrophone();
    }
    refreshAudioVoices();
    queueInspection();
}

void PlayerProgram::queueInspection() {
    if (!inspectionQueued_) {
        inspectionQueued_ = true;
        QMetaObject::invokeMethod(this, "inspectNow", Qt::QueuedConnection);
    }
}

void PlayerProgram::inspectNow() {
    inspectionQueued_ = false;
    refreshAudioVoices();
    if (observer_) {
        observer_->inspect(scenarioNow(), microphone_->state());
        if (observer_->holdsNotes() && !noteTimer_->isActive()) {
            noteTimer_->start();
        }
    }
}

// The audio thread measured something new.
void PlayerProgram::inspectAudio() {
    if (audioThread_ && !fmodPlayback_) {
        queueInspection();
    }
}

void PlayerProgram::refreshAudioVoices(bool duringEvent) {
    if (!audioThread_) {
        return;
    }
    ClientAudioThread::NoiseByChannel expected = observer_->expectedHiss();
    if (duringEvent) {
        for (size_t c = 0; c < expected.size(); ++c) {
            for (const auto& before : expectedHiss_[c]) {
                expected[c][before.first] = std::max(expected[c][before.first], before.second);
            }
        }
    } else {
        expectedHiss_ = expected;
    }
    std::map<ClientId, ClientAudioThread::Voice> voices;
    for (ClientId speaker : voices_) {
        ClientAudioThread::Voice& voice = voices[speaker];
        voice.muted = client_.muted(speaker);
        voice.position = client_.placed(speaker) ? client_.position(speaker) : Vector3{0, 0, 0};
    }
    audioThread_->setVoices(voices, client_.status(kConnection) == kStatusEstablished, expected);
    if (fmodPlayback_) {
        fmodPlayback_->set(observer_->distortedVoices(), observer_->noiseVolumes());
    }
}

void PlayerProgram::note(const QString& kind, const QString& text, double atMs) {
    link_->send(QJsonObject{{"type", "note"}, {"t", atMs}, {"kind", kind}, {"text", text}});
}

void PlayerProgram::fatal(const QString& text) {
    link_->send(QJsonObject{{"type", "error"}, {"text", text}});
    link_->drain();
    QCoreApplication::exit(3);
}

double PlayerProgram::scenarioNow() const {
    return monotonicMs() - epochMs_;
}

void PlayerProgram::measureScheduled(const QJsonObject& message) {
    if (message.contains("due")) {
        scheduledLag_.add(monotonicMs() - message["due"].toDouble());
    }
}

void PlayerProgram::measureRelayed(const QJsonObject& message) {
    if (message.contains("deliverAt")) {
        relayedLag_.add(monotonicMs() - message["deliverAt"].toDouble());
    }
}

void PlayerProgram::recordArrived() {
    if (!recordSeen_) {
        recordSeen_ = true;
        startMemorySample();
    }
}

// The start is taken once the session has warmed up: 10 s after the first record, or at the
// first record when the session is shorter.
void PlayerProgram::startMemorySample() {
    sampleMemory();
    QTimer::singleShot(kMemoryWarmUpMs, this, &PlayerProgram::sampleMemory);
}

void PlayerProgram::sampleMemory() {
    if (running_) {
        memoryStartKb_ = statusKb("VmHWM:");
    }
}

int PlayerProgram::statusKb(const char* field) {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(static_cast<int>(qstrlen(field))).trimmed().split(' ').value(0).toInt();
        }
    }
    return 0;
}

}  // namespace sim
