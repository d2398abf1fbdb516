/*
 * Turns what one listener's plugin does into timeline notes and JSON, from the voice client's
 * records, the simulated audio system and, for interface 26, the audio thread's measurements.
 * Voice starts, commands and leaves come in as events and update the state kept per speaker;
 * inspect then reads the new records, works out the hiss and judges each voice against it. A
 * changed hearing or mute is held for a while before it is noted, and flushHeldNotes tells what is
 * still held. snapshot works out the present state through the same helpers, while heardSummary
 * and ledger report totals.
 */
#include "player/listener_observer.h"

#include "common/number_text.h"
#include "player/client/sim_audio.h"
#include "scenario/beep_names.h"
#include "scenario/radio_hiss.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Bounds the recent log lines as well as the recent beeps; beyond it the oldest entry is dropped.
constexpr size_t kRecentBeeps = 500;
// A hiss that neither starts, stops nor changes ear must differ by at least this much from the
// level last noted to be noted again.
constexpr double kHissNoteStep = 0.05;
// How long a changed hearing or mute is held before inspect lets it be noted.
constexpr double kHoldMs = 30;
// The volume an interface-8 plugin gives its beeps' channel for a set at 100 %.
constexpr double kInterface8BeepVolume = 0.7;
// Where the plugin places a voice heard over a set in one ear: this far to that side.
constexpr double kEarOffset = 0.01;
constexpr double kPlacementTolerance = 1e-4;
// The share of a voice's power in the left channel that makes it a left one, a right one (1 -
// this) or one in both ears (within this of a half).
constexpr double kOneChannelShare = 0.9;
constexpr double kBothChannelsSpread = 0.1;

// Indexed by channel of the mix, left before right, the order in which hissByEar gives its two
// maps.
const QString kEarNames[] = {"left", "right"};

// " in the left ear" for a sound in one ear only, else nothing.
QString inEar(const QString& ear) {
    return ear == "left" || ear == "right" ? " in the " + ear + " ear" : QString();
}

// A beep as the timeline tells it: where and how loud, when not in both ears at 100 %.
QString beepText(const BeepCatalog::Heard& beep) {
    // A level within half a percent of 1 would round to 100 %, so nothing is added for it in both
    // ears. A beep in both ears at half volume reads " at 50 %", since inEar gives no text for
    // "both".
    const bool asMade = beep.ear == "both" && std::abs(beep.level - 1) < 0.005;
    return describeBeep(beep.name) +
           (asMade ? QString() : inEar(beep.ear) + QString(" at %1 %").arg(std::lround(beep.level * 100)));
}

}  // namespace

ListenerObserver::ListenerObserver(SimClient& client, FMOD::System* system, NoteSink sink)
    : client_(client), system_(system), note_(std::move(sink)) {}

// radioTunedTo compares against these at each look, so a retune counts at once for announcements
// already received.
void ListenerObserver::setOwnFrequencies(int shortFrequency, int longFrequency) {
    shortFrequency_ = shortFrequency;
    longFrequency_ = longFrequency;
}

// Used when a command arrives: a signal already worked out from an announcement stays as it is
// when the listener moves, until the speaker's next command.
void ListenerObserver::setOwnPosition(double x, double y, double z) {
    ownX_ = x;
    ownY_ = y;
    ownZ_ = z;
}

// Without an audio thread, the channel kept here is where distorted looks for the effect.
// voiceStopped drops it, so an ended voice counts as undistorted there.
void ListenerObserver::voiceStarted(ClientId speaker, FMOD::Channel* channel) {
    Voice& voice = voices_[speaker];
    voice.flowing = true;
    voice.channel = channel;
    ++heard_[speaker].spurts;
}

// The entry stays, with its announcement and last hearing. noteVoices finds the end at its next
// look, because hearing answers "nothing" for a voice that does not flow.
void ListenerObserver::voiceStopped(ClientId speaker) {
    Voice& voice = voices_[speaker];
    voice.flowing = false;
    voice.channel = nullptr;
}

void ListenerObserver::commandReceived(ClientId sender, const QString& text) {
    static const QRegularExpression kSender("([0-9]+):");
    static const QRegularExpression kPosition("KX::position\\{(-?[0-9.]+);(-?[0-9.]+);(-?[0-9.]+);");
    static const QRegularExpression kAnnouncement("KX::(?:startTransmit|freq)\\{(\\d+),(\\d+)\\}");
    const QRegularExpressionMatch named = kSender.match(text);
    // The first number followed by a colon must be the sender's own id; a command that names
    // somebody else, or nobody, changes nothing.
    if (!named.hasMatch() || named.captured(1).toUInt() != sender) {
        return;
    }
    Voice& voice = voices_[sender];
    const QRegularExpressionMatch position = kPosition.match(text);
    const QRegularExpressionMatch announcement = kAnnouncement.match(text);
    // A command from the speaker that lacks a position or an announcement withdraws what was
    // announced before, so the speaker no longer counts for any radio.
    if (!position.hasMatch() || !announcement.hasMatch()) {
        voice.announcedFrequency.reset();
        voice.announcedSignal.reset();
        return;
    }
    voice.announcedFrequency = announcement.captured(1).toInt();
    const double range = announcement.captured(2).toDouble();
    const double distance = std::hypot(position.captured(1).toDouble() - ownX_, position.captured(2).toDouble() - ownY_,
                                       position.captured(3).toDouble() - ownZ_);
    // The signal falls evenly from 1 at no distance to 0 at the range and goes below 0 beyond it:
    // range 5000 and distance 3000 give 1 - 0.6 = 0.4. A range of 0 gives no signal instead of a
    // division by zero.
    voice.announcedSignal = range > 0 ? std::optional<double>(1.0 - distance / range) : std::nullopt;
}

// heard_ is left alone, so that heardSummary still covers a client who has left.
void ListenerObserver::clientLeft(ClientId client, double atMs) {
    voices_.erase(client);
    muted_.erase(client);
    goneSince_[client] = atMs;
    // Calls recorded up to here were made while the client was still there. noteCallsOnGone counts
    // only those from this index on.
    goneAtCall_[client] = client_.calls().size();
    goneNamed_.erase(client);
}

// An id that comes back is no longer gone; otherwise ordinary calls naming it would be held
// against its earlier leave.
void ListenerObserver::clientJoined(ClientId client) {
    goneSince_.erase(client);
    goneAtCall_.erase(client);
    goneNamed_.erase(client);
}

// Credits the time since the last look to what each voice was found to be then, so it has to run
// before noteVoices replaces those findings. The audio system moves on by the same step, and a
// repeated time adds nothing.
void ListenerObserver::advance(double nowMs) {
    const double elapsed = nowMs - lastMs_;
    lastMs_ = nowMs;
    if (elapsed <= 0) {
        return;
    }
    audio().advance(elapsed);
    for (const auto& entry : voices_) {
        const Hearing& last = entry.second.last;
        Heard& heard = heard_[entry.first];
        // Time in which nothing was heard is counted nowhere. A radio voice on neither of the
        // listener's own frequencies goes to msRadioUnknown.
        if (last.kind == "3d") {
            heard.ms3d += elapsed;
        } else if (last.kind == "muted") {
            heard.msMuted += elapsed;
        } else if (last.kind == "radio") {
            (last.radio == "short"  ? heard.msShort
             : last.radio == "long" ? heard.msLong
                                    : heard.msRadioUnknown) += elapsed;
        }
    }
}

// The order matters. advance credits time to the old hearings; readAudioCalls collects the
// oscillators hissByEar looks up; noteCallsOnGone needs the client's calls, which readHostRecords
// clears; noteVoices judges against the hiss; and releaseHeldNotes comes last, to work on the
// hearings just found.
void ListenerObserver::inspect(double nowMs, const QString& microphone) {
    advance(nowMs);
    readAudioCalls();
    readPlays(nowMs);
    readPlayedFiles(nowMs);
    noteCallsOnGone(nowMs);
    readHostRecords(nowMs);
    const std::array<std::map<QString, double>, 2> byEar = hissByEar();
    noteHiss(nowMs, byEar);
    noteVoices(nowMs, hissLevels());
    if (microphone != microphone_) {
        // The first state seen is taken over without a note; only changes from it are told.
        if (!microphone_.isEmpty()) {
            note_("microphone", microphone == "voice" ? "microphone voice-activated" : "microphone " + microphone,
                  nowMs);
        }
        microphone_ = microphone;
    }
    releaseHeldNotes(nowMs, kHoldMs);
}

// True while releaseHeldNotes has work left: collected mutes, or a voice whose last hearing
// differs from the reported one, even if that difference is later dropped without a note.
bool ListenerObserver::holdsNotes() const {
    if (!heldMutes_.empty() || !heldUnmutes_.empty()) {
        return true;
    }
    return std::any_of(voices_.begin(), voices_.end(),
                       [](const auto& entry) { return !entry.second.last.sameAs(entry.second.reported); });
}

// With no hold time everything waiting is released at once. The notes still carry the times of
// their changes, not the time of the flush.
void ListenerObserver::flushHeldNotes() {
    releaseHeldNotes(lastMs_, 0);
}

void ListenerObserver::releaseHeldNotes(double nowMs, double holdMs) {
    for (auto& entry : voices_) {
        Voice& voice = entry.second;
        // The wait runs from the latest change, and a hearing that returns to the reported one in
        // time leaves no note: with a hold of 30 ms, a voice in 3D that is muted at 100 and back
        // in 3D at 120 is not mentioned.
        if (!voice.last.sameAs(voice.reported) && nowMs - voice.lastChangeMs >= holdMs) {
            // A talker the listener never heard is no news when the talk ends.
            if (!(voice.last.kind == "nothing" && voice.reported.kind == "muted")) {
                noteHearing(entry.first, voice.last, voice.lastChangeMs);
            }
            // Set even when the note was left out; otherwise the difference would remain and
            // holdsNotes would go on answering true.
            voice.reported = voice.last;
        }
    }
    // All held mutes and unmutes wait from the first of them, so several clients muted shortly
    // after one another share one note.
    if ((heldMutes_.empty() && heldUnmutes_.empty()) || nowMs - heldMutesSinceMs_ < holdMs) {
        return;
    }
    // The mute of a voice that has started meanwhile is told with what the listener hears.
    const auto flowing = [this](ClientId client) {
        const auto voice = voices_.find(client);
        return voice != voices_.end() && voice->second.flowing;
    };
    heldMutes_.erase(std::remove_if(heldMutes_.begin(), heldMutes_.end(), flowing), heldMutes_.end());
    heldUnmutes_.erase(std::remove_if(heldUnmutes_.begin(), heldUnmutes_.end(), flowing), heldUnmutes_.end());
    const auto names = [this](const std::vector<ClientId>& clients) {
        QStringList list;
        for (ClientId client : clients) {
            list << nameOf(client);
        }
        return list.join(", ");
    };
    if (!heldMutes_.empty()) {
        note_("mute", "mutes " + names(heldMutes_), heldMutesSinceMs_);
    }
    if (!heldUnmutes_.empty()) {
        note_("mute", "unmutes " + names(heldUnmutes_), heldMutesSinceMs_);
    }
    // noteVoices starts a new wait only when both lists are empty, so both are emptied together.
    heldMutes_.clear();
    heldUnmutes_.clear();
}

void ListenerObserver::readAudioCalls() {
    // Matches the creation of one type of effect and takes its number. The numbers are kept in
    // order of creation, which hissByEar relies on to tell the two radios apart.
    static const QRegularExpression kOscillator("\\.createDSPByType\\(2\\) -> DSP#(\\d+)$");
    for (const std::string& call : audio().calls()) {
        const QString text = QString::fromStdString(call);
        // A call that gave null created nothing and must not enter the ledger's counts.
        const bool created = !text.endsWith("-> null");
        if (text.contains(".createSound(") && created) {
            ++soundsCreated_;
        } else if (text.contains(".createDSPByType(") && created) {
            ++effectsCreated_;
            const QRegularExpressionMatch oscillator = kOscillator.match(text);
            if (oscillator.hasMatch()) {
                oscillators_.push_back(oscillator.captured(1).toInt());
            }
        }
    }
    // The log is read from its start at each look, so it has to be emptied here or its calls would
    // be counted again.
    audio().clearCalls();
}

void ListenerObserver::readPlays(double nowMs) {
    const std::vector<PlayRecord>& plays = audio().plays();
    // The list of plays is not cleared, so playsSeen_ remembers how far it was read. Plays of
    // other systems and plays without a sound are passed over but count as seen.
    for (; playsSeen_ < plays.size(); ++playsSeen_) {
        const PlayRecord& play = plays[playsSeen_];
        if (play.system != system_ || play.sound == nullptr) {
            continue;
        }
        const SoundInfo* sound = audio().sound(play.sound);
        const ChannelInfo* channel = audio().channel(play.channel);
        // The audio library plays the sound in both ears; the plugin sets its volume.
        BeepCatalog::Heard beep;
        beep.name = sound == nullptr ? "unknown" : beeps_.identify(sound->bytes);
        // A channel volume of 0.35 gives 0.35 / 0.7 = 0.5, half the full level. If the audio
        // system does not know the channel, the level is taken as 1 and the beep counts as not
        // played.
        beep.level = channel == nullptr ? 1.0 : channel->volume / kInterface8BeepVolume;
        addBeep(nowMs, beep, channel != nullptr && !channel->paused);
    }
}

// Interface 26: the plugin asks the client to play a wave file, "<beep>.wav" or, made for a set
// in one ear or at another volume, "<beep>_<ear>_<volume>.wav". It is the beep its name says
// only when the file holds that beep's sound; where and how loud it plays is what the file holds.
void ListenerObserver::readPlayedFiles(double nowMs) {
    static const QRegularExpression kFile("^(rbt_short|rbt_long|beep_in_long)(?:_(?:left|right|both)_[0-9]+)?\\.wav$");
    static const std::map<QString, QString> kNames{
        {"rbt_short", "short-end"}, {"rbt_long", "long-end"}, {"beep_in_long", "long-start"}};
    const std::vector<std::string>& files = client_.playedFiles();
    // As with the plays, the list stays and filesSeen_ marks how far it was read.
    for (; filesSeen_ < files.size(); ++filesSeen_) {
        const QString path = QString::fromStdString(files[filesSeen_]);
        const QRegularExpressionMatch named = kFile.match(QFileInfo(path).fileName());
        QFile file(path);
        BeepCatalog::Heard beep;
        // A name outside the pattern or a file that cannot be opened leaves the beep at its
        // defaults; it is still passed to addBeep, so that each request to play a file shows in
        // the timeline.
        if (named.hasMatch() && file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            beep = beeps_.identifyPlaced(std::vector<unsigned char>(bytes.begin(), bytes.end()));
            // The lookup finds its key, because the pattern lets through just the three names the
            // map holds.
            if (beep.name != kNames.at(named.captured(1))) {
                beep = BeepCatalog::Heard();
            }
        }
        addBeep(nowMs, beep, true);
    }
}

// Both interfaces' beeps end up here. The note goes out at once, while the bounded list serves
// snapshot, which picks from it by time.
void ListenerObserver::addBeep(double nowMs, const BeepCatalog::Heard& beep, bool played) {
    recentBeeps_.push_back({nowMs, beep.name, played, beep.ear, beep.level});
    if (recentBeeps_.size() > kRecentBeeps) {
        recentBeeps_.pop_front();
    }
    note_("beep", (played ? "beep: " : "beep left paused: ") + beepText(beep), nowMs);
}

void ListenerObserver::readHostRecords(double nowMs) {
    for (const LogLine& line : client_.log()) {
        const QString text = QString::fromStdString(line.message);
        recentLog_.push_back({nowMs, text});
        if (recentLog_.size() > kRecentBeeps) {
            recentLog_.pop_front();
        }
        note_("log", "log: " + text, nowMs);
    }
    // The client's records are emptied once read, so that the next look finds only new ones. The
    // calls go too, although they are not read here: noteCallsOnGone must have seen them before.
    client_.clearLog();
    client_.clearCalls();
    client_.clearSent();
    // Fault lists are not cleared but read on from a counter, so each fault is noted once.
    const std::vector<std::string>& clientFaults = client_.faults();
    for (; clientFaultsSeen_ < clientFaults.size(); ++clientFaultsSeen_) {
        faults_.push_back("voice client: " + QString::fromStdString(clientFaults[clientFaultsSeen_]));
        note_("fault", "fault: " + faults_.back(), nowMs);
    }
    const std::vector<std::string>& audioFaults = audio().faults();
    for (; audioFaultsSeen_ < audioFaults.size(); ++audioFaultsSeen_) {
        faults_.push_back("audio: " + QString::fromStdString(audioFaults[audioFaultsSeen_]));
        note_("fault", "fault: " + faults_.back(), nowMs);
    }
}

// A plugin that still mutes, unmutes or places a client after it left the server still holds it.
void ListenerObserver::noteCallsOnGone(double nowMs) {
    static const QRegularExpression kNaming(
        "^host(?:Mute|Unmute)Clients\\(\\d+, \\[([0-9, ]*)\\]\\)$|"
        "^hostSet3DPosition\\(\\d+, (\\d+), ");
    // goneSince_ and goneAtCall_ are filled and erased together, so with nobody gone there is no
    // index to compare with either.
    if (goneSince_.empty()) {
        return;
    }
    const std::vector<std::string>& calls = client_.calls();
    for (size_t index = 0; index < calls.size(); ++index) {
        const QString text = QString::fromStdString(calls[index]);
        const QRegularExpressionMatch match = kNaming.match(text);
        if (!match.hasMatch()) {
            continue;
        }
        // Only one side of the pattern captures: the id list of a mute or unmute, or the single id
        // of a placement. "5, 7" is split into 5 and 7, and an empty list gives no ids.
        const QString ids = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
        for (const QString& id : ids.split(", ", Qt::SkipEmptyParts)) {
            const ClientId client = static_cast<ClientId>(id.toUInt());
            const auto left = goneAtCall_.find(client);
            // Only the first call after the leave is kept for each client; later ones do not
            // replace it until the client joins or leaves again.
            if (left != goneAtCall_.end() && index >= left->second && goneNamed_.count(client) == 0) {
                goneNamed_[client] = QString("%1 at %2 s").arg(text, secondsText(nowMs));
            }
        }
    }
    // The calls are cleared after this look: whatever comes next comes after every leave.
    for (auto& left : goneAtCall_) {
        left.second = 0;
    }
}

// Gives, for each of the listener's radios, the best signal among clients announcing its
// frequency, talking or not. Clients for whom channelOf gives 0 are left out, and a radio nobody
// announces on has no entry.
std::map<QString, double> ListenerObserver::announcedStrongest() const {
    std::map<QString, double> strongest;
    for (const auto& entry : voices_) {
        const Voice& voice = entry.second;
        const QString radio = radioTunedTo(voice.announcedFrequency);
        if (!radio.isEmpty() && client_.channelOf(entry.first) != 0) {
            // An announcement without a signal still lists its radio, but at -1, so that any
            // sender within range outranks it.
            const double signal = voice.announcedSignal.value_or(-1);
            strongest[radio] = strongest.count(radio) != 0 ? std::max(strongest[radio], signal) : signal;
        }
    }
    return strongest;
}

// Takes the louder ear for each radio. "short" and "long" are filled in beforehand because hearing
// and snapshot look them up with at, which throws on a missing key.
std::map<QString, double> ListenerObserver::hissLevels() const {
    std::map<QString, double> levels{{"short", 0.0}, {"long", 0.0}};
    for (const std::map<QString, double>& ear : hissByEar()) {
        for (const auto& radio : ear) {
            levels[radio.first] = std::max(levels[radio.first], radio.second);
        }
    }
    return levels;
}

// Interface 8: the audio library plays the noise in both ears.
std::array<std::map<QString, double>, 2> ListenerObserver::hissByEar() const {
    if (audioThread_ != nullptr) {
        return measuredHiss();
    }
    std::map<QString, double> levels{{"short", 0.0}, {"long", 0.0}};
    for (const ChannelInfo* channel : audio().noiseChannels(system_)) {
        const DspInfo* noise = audio().dsp(channel->dsp);
        // A missing effect is searched for as -1, which matches no collected number, and so counts
        // as unknown. With oscillators 4, 9 and 15 collected, 4 and 15 are short and 9 is long.
        const auto index = std::find(oscillators_.begin(), oscillators_.end(), noise == nullptr ? -1 : noise->id);
        // Each listener builds its short-range radio first, so noise effects alternate short, long.
        const QString radio = index == oscillators_.end()               ? "unknown"
                              : (index - oscillators_.begin()) % 2 == 0 ? "short"
                                                                        : "long";
        // A paused noise is not heard, and of several noises on one radio the loudest counts.
        if (!channel->paused) {
            levels[radio] = std::max(levels[radio], static_cast<double>(channel->volume));
        }
    }
    return {levels, levels};
}

// A hiss in one ear says so; one that moves to another ear is told anew.
void ListenerObserver::noteHiss(double nowMs, const std::array<std::map<QString, double>, 2>& byEar) {
    std::map<QString, double> levels;
    std::map<QString, QString> ears;
    for (int e = 0; e < 2; ++e) {
        for (const auto& radio : byEar[static_cast<size_t>(e)]) {
            const double other = byEar[static_cast<size_t>(1 - e)].count(radio.first) != 0
                                     ? byEar[static_cast<size_t>(1 - e)].at(radio.first)
                                     : 0.0;
            // Both turns of the outer loop reach the same answer: with 0.3 on the left and 0 on
            // the right, each gives level 0.3 and "left". A radio silent in both ears gets "both".
            levels[radio.first] = std::max(radio.second, other);
            ears[radio.first] = radio.second > 0 && other <= 0   ? kEarNames[e]
                                : other > 0 && radio.second <= 0 ? kEarNames[1 - e]
                                                                 : QString("both");
        }
    }
    for (const auto& level : levels) {
        // This is the level last noted, not that of the last look, so a slow drift adds up: after
        // a note at 0.20, a level of 0.23 is passed over and 0.26 is told.
        const double before = hiss_.count(level.first) != 0 ? hiss_[level.first] : 0.0;
        const QString radio = radioName(level.first);
        const QString& ear = ears[level.first];
        const bool moved = hissEar_.count(level.first) != 0 && hissEar_[level.first] != ear;
        if (before <= 0 && level.second > 0) {
            note_("hiss", QString("hiss on %1 at %2%3").arg(radio, numberText(level.second), inEar(ear)), nowMs);
        } else if (before > 0 && level.second <= 0) {
            note_("hiss", QString("hiss on %1 stops").arg(radio), nowMs);
        } else if (std::abs(level.second - before) >= kHissNoteStep || (level.second > 0 && moved)) {
            note_("hiss", QString("hiss on %1 now %2%3").arg(radio, numberText(level.second), inEar(ear)), nowMs);
        } else {
            continue;
        }
        hiss_[level.first] = level.second;
        hissEar_[level.first] = ear;
    }
}

// Gives the speakers in the form FmodPlayback::set takes. A voice without a channel, such as one
// that has stopped, is left out.
std::set<ClientId> ListenerObserver::distortedVoices() const {
    std::set<ClientId> speakers;
    for (const auto& voice : voices_) {
        if (voice.second.channel != nullptr && distorted(voice.first, voice.second.channel)) {
            speakers.insert(voice.first);
        }
    }
    return speakers;
}

// Gives one volume for each unpaused noise channel of this listener's system, in the form
// FmodPlayback::set takes.
std::vector<double> ListenerObserver::noiseVolumes() const {
    std::vector<double> volumes;
    for (const ChannelInfo* channel : audio().noiseChannels(system_)) {
        if (!channel->paused) {
            volumes.push_back(channel->volume);
        }
    }
    return volumes;
}

// Works out the hiss each ear should carry, in the form ClientAudioThread::setVoices takes. The
// strongest announced signal sets a radio's level and the set's gain scales it: 0.2 at a gain of
// 0.5 becomes 0.1, entered only for the channels the set reaches.
ClientAudioThread::NoiseByChannel ListenerObserver::expectedHiss() const {
    ClientAudioThread::NoiseByChannel wanted;
    for (const auto& radio : announcedStrongest()) {
        const RadioOutputs::Set& set = outputs_.of(radio.first);
        const double level = hissOfSignal(radio.second) * set.gain;
        // At the edge and beyond a radio receives nothing; a set at 0 % plays nothing.
        for (int c = 0; c < ClientAudioThread::kChannels && radio.second > 0 && level > 0; ++c) {
            if (set.reaches(c)) {
                wanted[static_cast<size_t>(c)][radio.first.toStdString()] = level;
            }
        }
    }
    return wanted;
}

// Interface 26: the noise in each channel of the mix, shared out by the audio thread among the
// radios that should hiss there; noise where none should counts for no radio in particular.
std::array<std::map<QString, double>, 2> ListenerObserver::measuredHiss() const {
    std::array<std::map<QString, double>, 2> levels;
    const ClientAudioThread::Measure measure = audioThread_->measure();
    for (size_t c = 0; c < levels.size(); ++c) {
        // The three names are set first, so that a radio without a share reads 0 instead of
        // missing.
        levels[c] = {{"short", 0.0}, {"long", 0.0}, {"unknown", 0.0}};
        for (const auto& share : measure.channelShares[c]) {
            levels[c][QString::fromStdString(share.first)] = share.second;
        }
    }
    return levels;
}

// Only a spot on the x axis can be that of a set: 0 is both ears, -0.01 left and 0.01 right. Any
// other x, or a y or z that is not exactly 0, gives an empty name, meaning a place in the world.
QString ListenerObserver::earOfPlacement(const Vector3& position) {
    if (position.y != 0 || position.z != 0) {
        return QString();
    }
    const double x = position.x;
    return std::abs(x) <= kPlacementTolerance                ? "both"
           : std::abs(x + kEarOffset) <= kPlacementTolerance ? "left"
           : std::abs(x - kEarOffset) <= kPlacementTolerance ? "right"
                                                             : QString();
}

// A negative share marks silence and has to be tested first, or it would pass for a right one. A
// share of 0.95 is left, 0.05 right, 0.55 both and 0.75 between.
QString ListenerObserver::channelsOf(double leftShare) {
    return leftShare < 0                                      ? "none"
           : leftShare >= kOneChannelShare                    ? "left"
           : leftShare <= 1 - kOneChannelShare                ? "right"
           : std::abs(leftShare - 0.5) <= kBothChannelsSpread ? "both"
                                                              : "between";
}

// Interface 26: how loud the voice the plugin gave back is, and which channels of the mix carry
// it, from the audio. Interface 8, whose plugin cannot change a voice's volume: the channels its
// placement gives it, and the level of its set's sound, the hiss, against the hiss its signal
// calls for at 100 %.
void ListenerObserver::measureRadioVoice(ClientId speaker, const std::map<QString, double>& hiss,
                                         Hearing* hearing) const {
    if (audioThread_ != nullptr) {
        const ClientAudioThread::Measure measure = audioThread_->measure();
        const auto sound = measure.sounds.find(speaker);
        // A voice that has not sounded yet has no entry; its level and channels then stay
        // unmeasured.
        if (sound != measure.sounds.end()) {
            hearing->level = sound->second.level;
            hearing->channels = channelsOf(sound->second.leftShare);
        }
        return;
    }
    const std::array<double, 2> gains = ClientAudioThread::placement(hearing->position);
    // Power goes with the square of the gain: gains of 1 and 0.2 give a left share of 1 / 1.04,
    // about 0.96, which is "left".
    hearing->channels = channelsOf(gains[0] * gains[0] / (gains[0] * gains[0] + gains[1] * gains[1]));
    const std::map<QString, double> strongest = announcedStrongest();
    const auto signal = strongest.find(hearing->radio);
    // Without a sender in reach on this radio there is no hiss to compare with, so the level stays
    // unset. Otherwise a hiss of 0.15 where 0.3 is called for gives a level of 0.5.
    if (signal != strongest.end() && signal->second > 0) {
        hearing->level = hiss.at(hearing->radio) / hissOfSignal(signal->second);
    }
}

// With an audio thread, what counts is whether the plugin's callback changed the sound. Without
// one, a live distortion effect on the voice's channel decides, and a channel the audio system
// does not know counts as undistorted.
bool ListenerObserver::distorted(ClientId speaker, const FMOD::Channel* channel) const {
    if (audioThread_ != nullptr) {
        return audioThread_->measure().edited.count(speaker) != 0;
    }
    const ChannelInfo* info = channel == nullptr ? nullptr : audio().channel(channel);
    if (info == nullptr) {
        return false;
    }
    return std::any_of(info->effects.begin(), info->effects.end(), [](FMOD::DSP* effect) {
        const DspInfo* dsp = audio().dsp(effect);
        return dsp != nullptr && dsp->alive && dsp->type == FMOD_DSP_TYPE_DISTORTION;
    });
}

// An empty name means that the speaker announced nothing or is on neither of the listener's
// frequencies.
QString ListenerObserver::radioTunedTo(std::optional<int> frequency) const {
    if (!frequency) {
        return QString();
    }
    // The long-range set takes a frequency both sets are tuned to.
    if (*frequency == longFrequency_) {
        return "long";
    }
    return *frequency == shortFrequency_ ? "short" : QString();
}

ListenerObserver::Hearing ListenerObserver::hearing(ClientId speaker, const Voice& voice,
                                                    const std::map<QString, double>& hiss) const {
    Hearing hearing;
    hearing.placed = client_.placed(speaker);
    // An unplaced voice is taken to be at the listener's own spot, which earOfPlacement calls
    // "both".
    hearing.position = hearing.placed ? client_.position(speaker) : Vector3{0, 0, 0};
    hearing.distorted = distorted(speaker, voice.channel);
    hearing.radio = radioTunedTo(voice.announcedFrequency);
    // The lookup finds its key: radioTunedTo gives "short", "long" or nothing, and hissLevels
    // fills in both.
    const double radioHiss = hearing.radio.isEmpty() ? 0.0 : hiss.at(hearing.radio);
    hearing.ear = earOfPlacement(hearing.position);
    // The first case that fits wins: a voice that does not flow is "nothing" even when muted, and
    // a muted one is "muted" even when distorted.
    if (!voice.flowing) {
        hearing.kind = "nothing";
    } else if (client_.muted(speaker)) {
        hearing.kind = "muted";
    } else if (hearing.distorted || (radioHiss > 0 && !hearing.ear.isEmpty())) {
        // An undistorted voice gets here too, when the radio it announced hisses and it is placed
        // where a set would place it; noteHearing then adds that it is not distorted.
        hearing.kind = "radio";
        // The hiss as the set plays it, at its volume: the radio's own level tells the signal.
        const double gain = outputs_.of(hearing.radio).gain;
        // A hiss of 0.1 at a gain of 0.5 is read as 0.2 at full volume. At a gain of 0 the signal
        // stays unset, as there is nothing to divide by.
        hearing.signal = gain > 0 ? signalFromHiss(radioHiss / gain) : std::nullopt;
        hearing.ownSignal = voice.announcedSignal;
        measureRadioVoice(speaker, hiss, &hearing);
    } else {
        hearing.kind = "3d";
    }
    return hearing;
}

QString ListenerObserver::nameOf(ClientId client) const {
    const auto name = names_.find(client);
    return name == names_.end() ? QString("client %1").arg(client) : name->second;
}

// Compares only what makes a new note worthwhile. A voice moving about in 3D stays the same, and
// so does a radio voice whose signal or level changes; otherwise nearly each look would bring a
// note.
bool ListenerObserver::Hearing::sameAs(const Hearing& other) const {
    return kind == other.kind &&
           (kind != "radio" || (radio == other.radio && distorted == other.distorted && ear == other.ear));
}

// Records what is heard of each other client but notes nothing itself: changes are stamped with
// their time or put on the held lists for releaseHeldNotes.
void ListenerObserver::noteVoices(double nowMs, const std::map<QString, double>& hiss) {
    for (ClientId client : client_.clients()) {
        if (client == client_.ownId) {
            continue;
        }
        Voice& voice = voices_[client];
        const Hearing now = hearing(client, voice, hiss);
        const bool muted = client_.muted(client);
        if (!now.sameAs(voice.last)) {
            voice.lastChangeMs = nowMs;
        }
        // Collects mute changes of silent clients only, once the end of their last talk has been
        // reported; those of a talking client show in its hearing. At the first look at a client
        // there is no earlier state, so nothing counts as a change.
        if (!voice.flowing && voice.reported.kind == "nothing" && muted_.count(client) != 0 &&
            muted_[client] != muted) {
            if (heldMutes_.empty() && heldUnmutes_.empty()) {
                heldMutesSinceMs_ = nowMs;
            }
            (muted ? heldMutes_ : heldUnmutes_).push_back(client);
        }
        if (now.kind == "radio" && now.signal) {
            Heard& heard = heard_[client];
            heard.signalMin = std::min(heard.signalMin, *now.signal);
            heard.signalMax = std::max(heard.signalMax, *now.signal);
        }
        // Updated last, since the comparisons above need the values of the previous look.
        muted_[client] = muted;
        voice.last = now;
    }
}

// atMs is when the change happened, so a held note can carry an earlier time than notes already
// sent. Kinds other than 3D, radio and muted are told as the end of the voice.
void ListenerObserver::noteHearing(ClientId speaker, const Hearing& now, double atMs) {
    const QString name = nameOf(speaker);
    if (now.kind == "3d") {
        note_("hear",
              QString("hears %1 in 3D at %2").arg(name, pointText(now.position.x, now.position.y, now.position.z)),
              atMs);
    } else if (now.kind == "radio") {
        QString text = QString("hears %1 over %2%3").arg(name, radioName(now.radio), inEar(now.ear));
        if (now.signal) {
            text += ", signal " + numberText(*now.signal, 2);
        }
        note_("hear", text + (now.distorted ? "" : ", not distorted"), atMs);
    } else if (now.kind == "muted") {
        note_("hear", QString("has %1 muted while %1 talks").arg(name), atMs);
    } else {
        note_("hear", QString("no longer hears %1").arg(name), atMs);
    }
}

// Hearings are worked out anew here, so changes since the last inspect show. sinceMs limits only
// the beeps and log lines, which reach back no further than their bounded lists.
QJsonObject ListenerObserver::snapshot(double sinceMs) const {
    QJsonObject voices;
    const std::map<QString, double> hiss = hissLevels();
    for (ClientId client : client_.clients()) {
        if (client == client_.ownId) {
            continue;
        }
        const auto found = voices_.find(client);
        // A client without an entry is judged as a default Voice, because this const method cannot
        // add one.
        const Hearing now = hearing(client, found == voices_.end() ? Voice() : found->second, hiss);
        voices[QString::number(client)] = QJsonObject{
            {"kind", now.kind},
            {"muted", client_.muted(client)},
            {"placed", now.placed},
            {"position", QJsonArray{now.position.x, now.position.y, now.position.z}},
            {"distorted", now.distorted},
            {"radio", now.radio},
            {"signal", now.signal ? QJsonValue(*now.signal) : QJsonValue()},
            {"ownSignal", now.ownSignal ? QJsonValue(*now.ownSignal) : QJsonValue()},
            {"ear", now.ear},
            {"channels", now.channels},
            {"level", now.level ? QJsonValue(*now.level) : QJsonValue()},
        };
    }
    QJsonObject strongest;
    for (const auto& radio : announcedStrongest()) {
        strongest[radio.first] = radio.second;
    }
    QJsonObject gone;
    for (const auto& entry : goneSince_) {
        const auto named = goneNamed_.find(entry.first);
        // An empty "named" means that no call naming the client has been found since it left.
        gone[QString::number(entry.first)] =
            QJsonObject{{"since", entry.second}, {"named", named == goneNamed_.end() ? QString() : named->second}};
    }
    QJsonArray beeps;
    for (const Beep& beep : recentBeeps_) {
        if (beep.atMs >= sinceMs) {
            beeps.append(QJsonObject{{"t", beep.atMs},
                                     {"beep", beep.name},
                                     {"played", beep.played},
                                     {"ear", beep.ear},
                                     {"level", beep.level}});
        }
    }
    QJsonArray log;
    for (const Logged& line : recentLog_) {
        if (line.atMs >= sinceMs) {
            log.append(QJsonObject{{"t", line.atMs}, {"text", line.text}});
        }
    }
    QJsonObject ears;
    const std::array<std::map<QString, double>, 2> byEar = hissByEar();
    for (size_t e = 0; e < byEar.size(); ++e) {
        QJsonObject radios;
        for (const auto& radio : byEar[e]) {
            radios[radio.first] = radio.second;
        }
        ears[kEarNames[e]] = radios;
    }
    // "unknown" may be missing from the levels and is then written as 0. The interface is told by
    // whether an audio thread is attached.
    return QJsonObject{{"voices", voices},
                       {"api", audioThread_ != nullptr ? 26 : 8},
                       {"announced", strongest},
                       {"gone", gone},
                       {"hiss", QJsonObject{{"short", hiss.at("short")},
                                            {"long", hiss.at("long")},
                                            {"unknown", hiss.count("unknown") != 0 ? hiss.at("unknown") : 0.0}}},
                       {"hissByEar", ears},
                       {"microphone", microphone_},
                       {"beeps", beeps},
                       {"log", log}};
}

// Covers everyone in heard_, including clients who have left. The times reach up to the last
// advance.
QJsonObject ListenerObserver::heardSummary() const {
    QJsonObject summary;
    for (const auto& entry : heard_) {
        const Heard& heard = entry.second;
        QJsonObject speaker{{"name", nameOf(entry.first)},
                            {"ms3d", heard.ms3d},
                            {"msShortRadio", heard.msShort},
                            {"msLongRadio", heard.msLong},
                            {"msOtherRadio", heard.msRadioUnknown},
                            {"msMuted", heard.msMuted},
                            {"spurts", heard.spurts}};
        // noteVoices sets both ends from the same signal, so a minimum above the maximum means
        // that none was measured, and the two fields are left out.
        if (heard.signalMin <= heard.signalMax) {
            speaker["signalMin"] = heard.signalMin;
            speaker["signalMax"] = heard.signalMax;
        }
        summary[QString::number(entry.first)] = speaker;
    }
    return summary;
}

// The created counts and the faults reach up to the last inspect, while the other figures are
// asked for at the moment of the call.
QJsonObject ListenerObserver::ledger() const {
    QJsonArray faults;
    for (const QString& fault : faults_) {
        faults.append(fault);
    }
    return QJsonObject{{"soundsCreated", soundsCreated_},
                       {"effectsCreated", effectsCreated_},
                       {"soundsAlive", audio().liveSounds(system_)},
                       {"effectsAlive", audio().liveDsps(system_)},
                       {"channelsPlaying", static_cast<int>(audio().playingChannels(system_).size())},
                       {"hostMemoryBlocks", static_cast<int>(client_.liveAllocations())},
                       {"faults", faults}};
}

}  // namespace sim
