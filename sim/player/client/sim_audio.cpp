/*
 * Stands in for the audio library by keeping records of systems, sounds, effects and channels
 * instead of producing sound. The operations check their handles against maps keyed by object
 * address, change the records, and log a readable line for each call; misuse is listed separately
 * as faults. Time moves only through advance, which ends sounds that have played out. Released
 * objects keep their records and memory until reset, so a later use can be recognised and named.
 */
#include "player/client/sim_audio.h"

#include "player/client/sim_client.h"
#include "player/client/wav_format.h"

#include <algorithm>
#include <cstdio>

namespace sim {
namespace {

// makeSound compares a sound's mode with exactly this combination, and any other bit, more or
// less, is listed as a fault.
constexpr FMOD_MODE kBeepMode = FMOD_LOOP_OFF | FMOD_2D | FMOD_CREATESAMPLE | FMOD_OPENMEMORY;
// The caller must put this size into cbsize; makeSound refuses a record with any other value.
constexpr int kExinfoSize = sizeof(FMOD_CREATESOUNDEXINFO);

// Names an object by its kind and number for the logs, such as "Sound#3". An unknown address gives
// "Sound#?" and a null one "null". The handle is only looked up and never dereferenced, so a stale
// one can be labelled as well.
template <typename Key, typename Info>
std::string labelIn(const std::map<const Key*, Info>& objects, const Key* object, const char* kind) {
    if (object == nullptr) {
        return "null";
    }
    auto found = objects.find(object);
    return std::string(kind) + "#" + (found == objects.end() ? "?" : std::to_string(found->second.id));
}

// Counts objects not yet released; a null system means those of all systems together.
template <typename Key, typename Info>
int countAlive(const std::map<const Key*, Info>& objects, const FMOD::System* system) {
    return static_cast<int>(std::count_if(objects.begin(), objects.end(), [system](const auto& entry) {
        return entry.second.alive && (system == nullptr || entry.second.system == system);
    }));
}

std::string hex(unsigned int value) {
    // Sixteen characters are ample: a 32-bit value needs at most "0x", eight digits and the
    // terminating null, eleven in all.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Shows the stated size first and the data length second, so a size of 144 with 2048 bytes reads
// "exinfo{144, 2048}".
std::string exinfoText(const FMOD_CREATESOUNDEXINFO* exinfo) {
    if (exinfo == nullptr) {
        return "null";
    }
    return "exinfo{" + std::to_string(exinfo->cbsize) + ", " + std::to_string(exinfo->length) + "}";
}

}  // namespace

SimAudio& audio() {
    // Never destroyed: plugin code may still release its objects while the process exits.
    static SimAudio* const instance = new SimAudio;
    return *instance;
}

SimAudio::~SimAudio() {
    reset();
}

// The object itself only serves as a unique address; its number is kept in systems_. This audio
// system owns it, so callers must not delete the pointer.
FMOD::System* SimAudio::createSystem() {
    ownedSystems_.push_back(std::make_unique<FMOD::System>());
    FMOD::System* system = ownedSystems_.back().get();
    systems_[system] = nextSystemId_++;
    return system;
}

// The voice mark keeps this channel out of playingChannels, out of reuse by the plugin, and from
// ending in advance.
FMOD::Channel* SimAudio::createVoiceChannel(FMOD::System* system) {
    return newChannel(system, true);
}

// Both kinds of channel share one number sequence. A voice channel keeps these starting values
// until some call changes them, while a channel for the plugin has its playing state set again by
// start.
FMOD::Channel* SimAudio::newChannel(FMOD::System* system, bool voice) {
    ownedChannels_.push_back(std::make_unique<FMOD::Channel>());
    FMOD::Channel* channel = ownedChannels_.back().get();
    channels_[channel] = ChannelInfo{nextChannelId_++, system, voice, true, false, 1.0f, nullptr, nullptr, {}, 0};
    return channel;
}

// ---- inspection

const SoundInfo* SimAudio::sound(const FMOD::Sound* sound) const {
    // Released sounds are still found, with alive false; null means that the handle is unknown or
    // dates from before a reset. The lookups for effects and channels work the same way.
    auto found = sounds_.find(sound);
    return found == sounds_.end() ? nullptr : &found->second;
}

const DspInfo* SimAudio::dsp(const FMOD::DSP* dsp) const {
    auto found = dsps_.find(dsp);
    return found == dsps_.end() ? nullptr : &found->second;
}

const ChannelInfo* SimAudio::channel(const FMOD::Channel* channel) const {
    auto found = channels_.find(channel);
    return found == channels_.end() ? nullptr : &found->second;
}

int SimAudio::liveSounds(const FMOD::System* system) const {
    return countAlive(sounds_, system);
}
int SimAudio::liveDsps(const FMOD::System* system) const {
    return countAlive(dsps_, system);
}

std::vector<const ChannelInfo*> SimAudio::playingChannels(const FMOD::System* system) const {
    std::vector<const ChannelInfo*> playing;
    for (const auto& entry : channels_) {
        const ChannelInfo& info = entry.second;
        // A paused channel still counts as playing; only an ended or stopped one, or a voice
        // channel, is left out.
        if (!info.voice && info.playing && (system == nullptr || info.system == system)) {
            playing.push_back(&info);
        }
    }
    // The map is ordered by address, which varies between runs. Sorting by number puts the
    // channels in the order they were created. The returned pointers lead into channels_ and hold
    // until reset.
    std::sort(playing.begin(), playing.end(), [](const ChannelInfo* a, const ChannelInfo* b) { return a->id < b->id; });
    return playing;
}

// Keeps the playing channels whose source is an oscillator effect. Effects that were merely added
// to a channel do not count, as only info->dsp is examined.
std::vector<const ChannelInfo*> SimAudio::noiseChannels(const FMOD::System* system) const {
    std::vector<const ChannelInfo*> noise;
    for (const ChannelInfo* info : playingChannels(system)) {
        const DspInfo* source = info->dsp == nullptr ? nullptr : dsp(info->dsp);
        if (source != nullptr && source->type == FMOD_DSP_TYPE_OSCILLATOR) {
            noise.push_back(info);
        }
    }
    return noise;
}

std::string SimAudio::label(const FMOD::System* system) const {
    if (system == nullptr) {
        return "null";
    }
    auto found = systems_.find(system);
    return "System#" + (found == systems_.end() ? std::string("?") : std::to_string(found->second));
}

std::string SimAudio::label(const FMOD::Sound* sound) const {
    return labelIn(sounds_, sound, "Sound");
}
std::string SimAudio::label(const FMOD::DSP* dsp) const {
    return labelIn(dsps_, dsp, "DSP");
}
std::string SimAudio::label(const FMOD::Channel* channel) const {
    return labelIn(channels_, channel, "Channel");
}

// ---- the clock and the reset

void SimAudio::advance(double ms) {
    // The clock runs on even when no channel plays; start stamps its play records with it.
    nowMs_ += ms;
    for (auto& entry : channels_) {
        ChannelInfo& info = entry.second;
        // A paused channel gathers no elapsed time, so it resumes where it left off.
        if (!info.playing || info.paused) {
            continue;
        }
        info.elapsedMs += ms;
        // Only a plugin channel with a sound ends by itself; an effect has no length and plays
        // until stopped or released. A 200 ms sound advanced by 150 ms twice stands at 150 and
        // then 300, and ends on the second step. The at() lookup succeeds for released sounds too,
        // since their records stay until reset.
        if (!info.voice && info.sound != nullptr && info.elapsedMs >= sounds_.at(info.sound).durationMs) {
            info.playing = false;
        }
    }
}

// Forgets logs, planned failures, records and objects together, because the records hold addresses
// of the owned objects. Handles from before become invalid, and the numbers start at 1 again, so
// labels repeat after each reset.
void SimAudio::reset() {
    calls_.clear();
    plays_.clear();
    faults_.clear();
    failSounds_ = 0;
    failDsps_ = 0;
    nowMs_ = 0;
    systems_.clear();
    sounds_.clear();
    dsps_.clear();
    channels_.clear();
    ownedSystems_.clear();
    ownedSounds_.clear();
    ownedDsps_.clear();
    ownedChannels_.clear();
    ownedConnections_.clear();
    nextSystemId_ = nextSoundId_ = nextDspId_ = nextChannelId_ = 1;
}

// ---- checks

void SimAudio::fault(const std::string& call, const std::string& what) {
    faults_.push_back(call + ": " + what);
}

// A null system is not in the map either, so it gets the same fault as a foreign one.
bool SimAudio::knownSystem(const FMOD::System* system, const std::string& call) {
    if (systems_.count(system) == 0) {
        fault(call, "not a system of this audio system");
        return false;
    }
    return true;
}

// Returns the record only while the sound is unreleased; otherwise it lists the fault itself,
// telling null, unknown and released apart, so callers need only return an error. liveDsp does the
// same for effects.
SoundInfo* SimAudio::liveSound(const FMOD::Sound* sound, const std::string& call) {
    auto found = sounds_.find(sound);
    if (found == sounds_.end()) {
        fault(call, sound == nullptr ? "null sound" : "unknown sound handle");
        return nullptr;
    }
    if (!found->second.alive) {
        fault(call, label(sound) + " used after its release");
        return nullptr;
    }
    return &found->second;
}

DspInfo* SimAudio::liveDsp(const FMOD::DSP* dsp, const std::string& call) {
    auto found = dsps_.find(dsp);
    if (found == dsps_.end()) {
        fault(call, dsp == nullptr ? "null effect" : "unknown effect handle");
        return nullptr;
    }
    if (!found->second.alive) {
        fault(call, label(dsp) + " used after its release");
        return nullptr;
    }
    return &found->second;
}

// Channels have no released state, so a stopped one is still returned here; callers must test
// playing themselves.
ChannelInfo* SimAudio::knownChannel(const FMOD::Channel* channel, const std::string& call) {
    auto found = channels_.find(channel);
    if (found == channels_.end()) {
        fault(call, channel == nullptr ? "null channel" : "unknown channel handle");
        return nullptr;
    }
    return &found->second;
}

// ---- the system's operations

FMOD_RESULT SimAudio::createSound(FMOD::System* system, const char* data, FMOD_MODE mode,
                                  FMOD_CREATESOUNDEXINFO* exinfo, FMOD::Sound** sound) {
    const std::string call = label(system) + ".createSound(" +
                             (exinfo == nullptr ? std::string("?") : std::to_string(exinfo->length)) + " bytes, " +
                             hex(mode) + ", " + exinfoText(exinfo) + ")";
    FMOD::Sound* created = nullptr;
    FMOD_RESULT result = makeSound(system, data, mode, exinfo, call, &created);
    if (sound == nullptr) {
        fault(call, "null out pointer");
        result = FMOD_ERR_INVALID_PARAM;
    } else {
        *sound = created;
    }
    // Logged after the work, since the line ends with the new sound's label. A failed creation
    // ends with "-> null".
    calls_.push_back(call + " -> " + label(created));
    return result;
}

// Does the checks in a fixed order and leaves the out value alone unless all pass; createSound has
// set it to null beforehand.
FMOD_RESULT SimAudio::makeSound(FMOD::System* system, const char* data, FMOD_MODE mode,
                                const FMOD_CREATESOUNDEXINFO* exinfo, const std::string& call, FMOD::Sound** sound) {
    if (!knownSystem(system, call)) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    // Each planned failure is used up by one call: with a count of 2 the next two calls return the
    // memory error and the third goes on. It comes before the argument checks, so a call with bad
    // arguments uses one up too, but an unknown system does not.
    if (failSounds_ > 0) {
        --failSounds_;
        return FMOD_ERR_MEMORY;
    }
    if (exinfo == nullptr || exinfo->cbsize != kExinfoSize) {
        fault(call, "the extended information record must be given with size " + std::to_string(kExinfoSize));
        return FMOD_ERR_INVALID_PARAM;
    }
    // A differing mode is only noted, and creation continues as long as the memory flag and the
    // data are present.
    if (mode != kBeepMode) {
        fault(call, "mode " + hex(mode) + " instead of " + hex(kBeepMode));
    }
    if ((mode & FMOD_OPENMEMORY) == 0 || data == nullptr) {
        fault(call, "no bytes to open from memory");
        return FMOD_ERR_INVALID_PARAM;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    WavFormat format;
    if (!readWavFormat(bytes, exinfo->length, &format)) {
        return FMOD_ERR_FORMAT;
    }
    ownedSounds_.push_back(std::make_unique<FMOD::Sound>());
    *sound = ownedSounds_.back().get();
    // The bytes are copied into the record, so the caller's buffer need not outlive the call, and
    // inspection can compare what was passed.
    sounds_[*sound] = SoundInfo{
        nextSoundId_++,    system, true, std::vector<unsigned char>(bytes, bytes + exinfo->length), format.sampleRate,
        format.durationMs, mode};
    return FMOD_OK;
}

FMOD_RESULT SimAudio::createDsp(FMOD::System* system, FMOD_DSP_TYPE type, FMOD::DSP** dsp) {
    const std::string call = label(system) + ".createDSPByType(" + std::to_string(type) + ")";
    FMOD::DSP* created = nullptr;
    FMOD_RESULT result = FMOD_OK;
    // Checked first, so a call without an out pointer neither makes an effect nor uses up a
    // planned failure.
    if (dsp == nullptr) {
        fault(call, "null out pointer");
        result = FMOD_ERR_INVALID_PARAM;
    } else if (!knownSystem(system, call)) {
        result = FMOD_ERR_INVALID_HANDLE;
    } else if (failDsps_ > 0) {
        --failDsps_;
        result = FMOD_ERR_MEMORY;
    } else {
        ownedDsps_.push_back(std::make_unique<FMOD::DSP>());
        created = ownedDsps_.back().get();
        dsps_[created] = DspInfo{nextDspId_++, system, true, type, {}};
    }
    if (dsp != nullptr) {
        *dsp = created;
    }
    calls_.push_back(call + " -> " + label(created));
    return result;
}

// Picks the channel for a new play and returns null only for an invalid index. A reuse request
// gets its own channel back only if that is a plugin channel of the same system and still playing.
// Otherwise a new one is made: silently for a null or ended channel, with a fault for an unknown,
// voice or foreign one.
FMOD::Channel* SimAudio::channelToPlayOn(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::Channel* given,
                                         const std::string& call) {
    if (index != FMOD_CHANNEL_FREE && index != FMOD_CHANNEL_REUSE) {
        fault(call, "channel index " + std::to_string(index) + " is neither -1 nor -2");
        return nullptr;
    }
    if (index == FMOD_CHANNEL_REUSE && given != nullptr) {
        auto found = channels_.find(given);
        if (found == channels_.end()) {
            fault(call, "unknown channel handle to reuse");
        } else if (found->second.voice) {
            fault(call, label(given) + " is a voice channel of the client, not one to reuse");
        } else if (found->second.system != system) {
            fault(call, label(given) + " belongs to another system");
        } else if (found->second.playing) {
            return given;
        }
    }
    return newChannel(system, false);
}

// Makes the channel begin afresh at full volume and zero elapsed time, so a reused channel carries
// over neither from its last play. Exactly one of sound and dsp is set by the callers. The play is
// recorded even when it starts paused.
void SimAudio::start(FMOD::Channel* channel, FMOD::Sound* sound, FMOD::DSP* dsp, bool paused) {
    ChannelInfo& info = channels_.at(channel);
    info.playing = true;
    info.paused = paused;
    info.volume = 1.0f;
    info.sound = sound;
    info.dsp = dsp;
    info.elapsedMs = 0;
    plays_.push_back(PlayRecord{info.system, channel, sound, dsp, nowMs_});
}

FMOD_RESULT SimAudio::playSound(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::Sound* sound, bool paused,
                                FMOD::Channel** channel) {
    // The out parameter is also an input: for a reuse request it holds the channel to take over,
    // so it must be read before the result is written back. With a free-channel request its old
    // value has no effect.
    FMOD::Channel* given = channel == nullptr ? nullptr : *channel;
    std::string call = label(system) + ".playSound(" + std::to_string(index) + ", " + label(sound) + ", " +
                       (paused ? "paused" : "playing");
    call += (index == FMOD_CHANNEL_REUSE ? ", " + label(given) : std::string()) + ")";
    FMOD::Channel* target = nullptr;
    // Stays the answer unless both handles are valid and belong together; a bad channel index
    // yields the invalid-parameter error instead.
    FMOD_RESULT result = FMOD_ERR_INVALID_HANDLE;
    if (knownSystem(system, call)) {
        SoundInfo* info = liveSound(sound, call);
        if (info != nullptr && info->system != system) {
            fault(call, label(sound) + " belongs to another system");
        } else if (info != nullptr) {
            target = channelToPlayOn(system, index, given, call);
            result = target == nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
        }
    }
    if (target != nullptr) {
        start(target, sound, nullptr, paused);
    }
    // Written on failure as well, so the caller's old channel handle is replaced by null when
    // nothing was started.
    if (channel != nullptr) {
        *channel = target;
    }
    calls_.push_back(call + " -> " + label(target));
    return result;
}

// The counterpart of playSound with an effect as the source. The channel it starts has no sound,
// so advance never ends it.
FMOD_RESULT SimAudio::playDsp(FMOD::System* system, FMOD_CHANNELINDEX index, FMOD::DSP* dsp, bool paused,
                              FMOD::Channel** channel) {
    FMOD::Channel* given = channel == nullptr ? nullptr : *channel;
    std::string call = label(system) + ".playDSP(" + std::to_string(index) + ", " + label(dsp) + ", " +
                       (paused ? "paused" : "playing");
    call += (index == FMOD_CHANNEL_REUSE ? ", " + label(given) : std::string()) + ")";
    FMOD::Channel* target = nullptr;
    FMOD_RESULT result = FMOD_ERR_INVALID_HANDLE;
    if (knownSystem(system, call)) {
        DspInfo* info = liveDsp(dsp, call);
        if (info != nullptr && info->system != system) {
            fault(call, label(dsp) + " belongs to another system");
        } else if (info != nullptr) {
            target = channelToPlayOn(system, index, given, call);
            result = target == nullptr ? FMOD_ERR_INVALID_PARAM : FMOD_OK;
        }
    }
    if (target != nullptr) {
        start(target, nullptr, dsp, paused);
    }
    if (channel != nullptr) {
        *channel = target;
    }
    calls_.push_back(call + " -> " + label(target));
    return result;
}

// ---- channels, sounds and effects

FMOD_RESULT SimAudio::setVolume(FMOD::Channel* channel, float volume) {
    const std::string call = label(channel) + ".setVolume(" + formatFloat(volume) + ")";
    calls_.push_back(call);
    ChannelInfo* info = knownChannel(channel, call);
    // A channel that has ended gives an error but no fault, since a sound may run out before its
    // owner notices; only an unknown or null handle is listed. setPaused and stop follow the same
    // rule.
    if (info == nullptr || !info->playing) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    info->volume = volume;
    return FMOD_OK;
}

FMOD_RESULT SimAudio::setPaused(FMOD::Channel* channel, bool paused) {
    const std::string call = label(channel) + ".setPaused(" + (paused ? "true" : "false") + ")";
    calls_.push_back(call);
    ChannelInfo* info = knownChannel(channel, call);
    if (info == nullptr || !info->playing) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    info->paused = paused;
    return FMOD_OK;
}

FMOD_RESULT SimAudio::stop(FMOD::Channel* channel) {
    const std::string call = label(channel) + ".stop()";
    calls_.push_back(call);
    ChannelInfo* info = knownChannel(channel, call);
    if (info == nullptr || !info->playing) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    // The channel keeps its record, and later calls on it return the invalid-handle error until a
    // new play.
    info->playing = false;
    return FMOD_OK;
}

FMOD_RESULT SimAudio::addDsp(FMOD::Channel* channel, FMOD::DSP* dsp, FMOD::DSPConnection** connection) {
    const std::string call =
        label(channel) + ".addDSP(" + label(dsp) + ", " + (connection == nullptr ? "null" : "connection") + ")";
    calls_.push_back(call);
    ChannelInfo* info = knownChannel(channel, call);
    // Both handles are looked up before either is judged, so a call with two bad ones lists two
    // faults.
    DspInfo* effect = liveDsp(dsp, call);
    if (info == nullptr || effect == nullptr || !info->playing) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    if (effect->system != info->system) {
        fault(call, label(dsp) + " belongs to another system");
        return FMOD_ERR_INVALID_PARAM;
    }
    // Nothing checks for duplicates: an effect added twice stands in the list twice, and removing
    // or releasing it erases both entries.
    info->effects.push_back(dsp);
    if (connection != nullptr) {
        ownedConnections_.push_back(std::make_unique<FMOD::DSPConnection>());
        *connection = ownedConnections_.back().get();
    }
    return FMOD_OK;
}

FMOD_RESULT SimAudio::releaseSound(FMOD::Sound* sound) {
    const std::string call = label(sound) + ".release()";
    calls_.push_back(call);
    SoundInfo* info = liveSound(sound, call);
    if (info == nullptr) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    // Only marked, not deleted: the address stays taken, so no new sound can receive it and a
    // second release is recognised as a fault.
    info->alive = false;
    for (auto& entry : channels_) {
        // Playback cannot outlive its sound, so each channel playing it stops, paused ones
        // included.
        if (entry.second.sound == sound) {
            entry.second.playing = false;
        }
    }
    return FMOD_OK;
}

FMOD_RESULT SimAudio::setParameter(FMOD::DSP* dsp, int index, float value) {
    const std::string call = label(dsp) + ".setParameter(" + std::to_string(index) + ", " + formatFloat(value) + ")";
    calls_.push_back(call);
    DspInfo* info = liveDsp(dsp, call);
    if (info == nullptr) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    // Appends instead of replacing, which keeps the history in order: setting index 0 to 1.0 and
    // then 2.0 leaves both pairs, and the last one is the current value.
    info->parameters.emplace_back(index, value);
    return FMOD_OK;
}

// Detaches the effect from each channel it was added to but leaves it alive, so it can be added
// again. A channel that plays it as its source goes on playing.
FMOD_RESULT SimAudio::removeDsp(FMOD::DSP* dsp) {
    const std::string call = label(dsp) + ".remove()";
    calls_.push_back(call);
    if (liveDsp(dsp, call) == nullptr) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    for (auto& entry : channels_) {
        std::vector<FMOD::DSP*>& effects = entry.second.effects;
        effects.erase(std::remove(effects.begin(), effects.end(), dsp), effects.end());
    }
    return FMOD_OK;
}

FMOD_RESULT SimAudio::releaseDsp(FMOD::DSP* dsp) {
    const std::string call = label(dsp) + ".release()";
    calls_.push_back(call);
    DspInfo* info = liveDsp(dsp, call);
    if (info == nullptr) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    info->alive = false;
    for (auto& entry : channels_) {
        ChannelInfo& channel = entry.second;
        // Release goes further than removeDsp: channels with this effect as their source stop, and
        // it is then taken out of each effect list, so no list keeps a released effect.
        if (channel.dsp == dsp) {
            channel.playing = false;
        }
        channel.effects.erase(std::remove(channel.effects.begin(), channel.effects.end(), dsp), channel.effects.end());
    }
    return FMOD_OK;
}

}  // namespace sim
