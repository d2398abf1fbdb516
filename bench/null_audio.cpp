// The audio library's operations, doing nothing: the objects handed out are placeholders
// that only stand for "present".

#include "fmod_audio.h"
#include "null_host.h"

namespace {

// Stands in for the audio library: an operation adds one to the shared host call count, does no
// work and reports success. Those that create or play something hand back the address of one
// static object per type, so nothing is allocated and two sounds or two channels compare equal.
FMOD::System theSystem;
FMOD::Sound theSound;
FMOD::Channel theChannel;
FMOD::DSP theDsp;

}  // namespace

namespace bench {

// Handing out the system is not counted as a call; only the operations made on it are.
FMOD::System* nullAudioSystem() {
    return &theSystem;
}

}  // namespace bench

namespace FMOD {

FMOD_RESULT System::createSound(const char*, FMOD_MODE, FMOD_CREATESOUNDEXINFO*, Sound** sound) {
    bench::countHostCall();
    *sound = &theSound;
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE, DSP** dsp) {
    bench::countHostCall();
    *dsp = &theDsp;
    return FMOD_OK;
}

// The out pointer is written without a check, so callers must pass a real one, as with the other
// creating operations.
FMOD_RESULT System::playSound(FMOD_CHANNELINDEX, Sound*, bool, Channel** channel) {
    bench::countHostCall();
    *channel = &theChannel;
    return FMOD_OK;
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX, DSP*, bool, Channel** channel) {
    bench::countHostCall();
    *channel = &theChannel;
    return FMOD_OK;
}

FMOD_RESULT Channel::setVolume(float) {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT Channel::setPaused(bool) {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT Channel::stop() {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT Channel::addDSP(DSP*, DSPConnection**) {
    bench::countHostCall();
    return FMOD_OK;
}

// Nothing is freed: the static object stays valid for every other holder of the same pointer.
FMOD_RESULT Sound::release() {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT DSP::setParameter(int, float) {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT DSP::remove() {
    bench::countHostCall();
    return FMOD_OK;
}

FMOD_RESULT DSP::release() {
    bench::countHostCall();
    return FMOD_OK;
}

}  // namespace FMOD
