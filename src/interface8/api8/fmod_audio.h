#pragma once
// The voice client's audio library, as far as the radios use it. Only declared here:
// inside the voice client the definitions come from its audio library, in our tests
// and simulator from the simulated audio system.

enum FMOD_RESULT {
    FMOD_OK = 0,
    FMOD_ERR_FORMAT = 1,
    FMOD_ERR_INVALID_HANDLE = 2,
    FMOD_ERR_INVALID_PARAM = 3,
    FMOD_ERR_MEMORY = 4,
};

typedef unsigned int FMOD_MODE;

// Mode bits the plugin combines when it loads a beep from memory.
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x00000001;
constexpr FMOD_MODE FMOD_2D = 0x00000008;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x00000100;
constexpr FMOD_MODE FMOD_OPENMEMORY = 0x00000800;

enum FMOD_CHANNELINDEX {
    FMOD_CHANNEL_FREE = -1,
    FMOD_CHANNEL_REUSE = -2,
};

enum FMOD_DSP_TYPE {
    FMOD_DSP_TYPE_OSCILLATOR = 2,
    FMOD_DSP_TYPE_DISTORTION = 8,
};

// Extended information for createSound; only the first two fields are filled.
struct FMOD_CREATESOUNDEXINFO {
    int cbsize;
    unsigned int length;
    unsigned char reserved[112];
};
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 120, "the record the audio library expects is 120 bytes");

// The definitions live in another module, whatever visibility this one builds with.
#define FMOD_API __attribute__((visibility("default")))

namespace FMOD {

class Sound;
class Channel;
class DSP;
class DSPConnection;

// Opaque handles: the library owns their layout, we only call their operations.
class FMOD_API System {
public:
    FMOD_RESULT createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT playSound(FMOD_CHANNELINDEX channelIndex, Sound* sound, bool paused, Channel** channel);
    FMOD_RESULT playDSP(FMOD_CHANNELINDEX channelIndex, DSP* dsp, bool paused, Channel** channel);
};

class FMOD_API Channel {
public:
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT stop();
    FMOD_RESULT addDSP(DSP* dsp, DSPConnection** connection);
};

class FMOD_API Sound {
public:
    FMOD_RESULT release();
};

class FMOD_API DSP {
public:
    FMOD_RESULT setParameter(int index, float value);
    // Takes the effect out of the chain it was added to.
    FMOD_RESULT remove();
    FMOD_RESULT release();
};

class DSPConnection {};

}  // namespace FMOD
