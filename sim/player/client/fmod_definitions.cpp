// The audio library's operations as the plugin links against them: each forwards to the
// process's simulated audio system. Executables that load the plugin with dlopen export
// these (valdra_sim_executable); the anchor below lets them pull this file in by name.

#include "fmod_audio.h"
#include "player/client/sim_audio.h"

extern "C" FMOD_API const int valdra_sim_fmod_definitions = 1;

namespace FMOD {

FMOD_RESULT System::createSound(const char* nameOrData, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo, Sound** sound) {
    return sim::audio().createSound(this, nameOrData, mode, exinfo, sound);
}

FMOD_RESULT System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp) {
    return sim::audio().createDsp(this, type, dsp);
}

FMOD_RESULT System::playSound(FMOD_CHANNELINDEX channelIndex, Sound* sound, bool paused, Channel** channel) {
    return sim::audio().playSound(this, channelIndex, sound, paused, channel);
}

FMOD_RESULT System::playDSP(FMOD_CHANNELINDEX channelIndex, DSP* dsp, bool paused, Channel** channel) {
    return sim::audio().playDsp(this, channelIndex, dsp, paused, channel);
}

FMOD_RESULT Channel::setVolume(float volume) {
    return sim::audio().setVolume(this, volume);
}
FMOD_RESULT Channel::setPaused(bool paused) {
    return sim::audio().setPaused(this, paused);
}
FMOD_RESULT Channel::stop() {
    return sim::audio().stop(this);
}

FMOD_RESULT Channel::addDSP(DSP* dsp, DSPConnection** connection) {
    return sim::audio().addDsp(this, dsp, connection);
}

FMOD_RESULT Sound::release() {
    return sim::audio().releaseSound(this);
}

FMOD_RESULT DSP::setParameter(int index, float value) {
    return sim::audio().setParameter(this, index, value);
}
FMOD_RESULT DSP::remove() {
    return sim::audio().removeDsp(this);
}
FMOD_RESULT DSP::release() {
    return sim::audio().releaseDsp(this);
}

}  // namespace FMOD
