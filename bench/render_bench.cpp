// The cost of rendering a finished session, which valdra-sim --render pays once the session
// is over: per player and simulated second for the sound, per session for the pictures.
//
//   build/bench/valdra_render_bench [--benchmark_filter=...]

#include "player/speech_signal.h"
#include "report/session_map.h"
#include "report/session_renderer.h"
#include "report/session_timeline.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Builds an artificial session from nothing but a player count, then times the sound mix, the map
// and the timeline made from it. Building the story stays outside the timed loops, and the same
// count gives the same story, so runs are comparable. The main function sets up Qt before any
// benchmark runs, since the pictures need it.
constexpr double kSessionMs = 10000;

// A busy listener: every other player talks in turn, heard in 3D, over a radio or muted, a
// radio hisses and beeps now and then.
sim::SessionStory busyStory(int players) {
    sim::SessionStory story;
    story.durationMs = kSessionMs;
    for (int i = 0; i < players; ++i) {
        sim::PlayerTrack track;
        track.name = QString("player%1").arg(i);
        // A point every 200 ms gives 50 per player, the last at 9800 ms.
        for (double t = 0; t < kSessionMs; t += 200) {
            sim::TrackPoint point;
            point.atMs = t;
            point.position = {100.0 * i + t / 100, 50.0 * (i % 4), 0};
            point.heading = (i * 40) % 360;
            point.voiceLevel = i % 3;
            point.key = i % 5 == 1 ? 1 : 0;
            track.points.push_back(point);
        }
        story.players.push_back(track);
    }
    // Listener and speaker numbers together pick the kind, so one speaker reaches different
    // listeners differently: speaker 1 is on the short radio for listener 0 and muted for listener
    // 1.
    const sim::Hearing kinds[] = {sim::Hearing::Heard3d, sim::Hearing::ShortRadio, sim::Hearing::Muted,
                                  sim::Hearing::LongRadio};
    for (int listener = 0; listener < players; ++listener) {
        for (int speaker = 0; speaker < players; ++speaker) {
            if (speaker == listener) {
                continue;
            }
            // Wrapping at 8000 ms keeps the 2000 ms band inside the session: speaker 7 would start
            // at 9100 and starts at 1100 instead.
            const double start = std::fmod(speaker * 1300.0, kSessionMs - 2000);
            sim::HearingBand band;
            band.listener = listener;
            band.speaker = speaker;
            band.startMs = start;
            band.endMs = start + 2000;
            band.how = kinds[(listener + speaker) % 4];
            // Signals run from 0.3 to 0.9, repeating after seven speakers.
            band.signal = 0.3 + 0.1 * (speaker % 7);
            band.placed = {3.0 * (speaker - listener), 4, 0};
            story.bands.push_back(band);
            story.talks.push_back({speaker, start, start + 2000});
        }
        story.hiss.push_back({listener, 1000, "the short-range radio", 0.2});
        story.hiss.push_back({listener, 6000, "the short-range radio", 0});
        story.marks.push_back({listener, 6000, sim::StoryMark::Kind::Beep, "the end beep of the short-range radio"});
    }
    return story;
}

// Keeps the players in story order, so an index means the same player in both.
sim::Scenario scenarioOf(const sim::SessionStory& story) {
    sim::Scenario scenario;
    scenario.durationMs = static_cast<int>(story.durationMs);
    for (size_t i = 0; i < story.players.size(); ++i) {
        sim::PlayerSetup player;
        player.name = story.players[i].name;
        player.id = static_cast<ClientId>(i + 2);
        scenario.players.push_back(player);
    }
    return scenario;
}

// One player's ears over the whole session; the figure is per simulated second.
void renderEars(benchmark::State& state) {
    const sim::SessionStory story = busyStory(static_cast<int>(state.range(0)));
    const sim::Scenario scenario = scenarioOf(story);
    sim::SpeechSignal speech;
    // Constructed before the loop, so only the mix is timed.
    const sim::SessionRenderer renderer(scenario, story, speech);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.mix(0).data());
    }
    // Inverting the rate gives time per simulated second: 20 iterations cover 200 simulated
    // seconds, and if they take 4 s the figure is 0.02 s.
    state.counters["per_simulated_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSessionMs / 1000,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(renderEars)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void drawMap(benchmark::State& state) {
    const sim::SessionStory story = busyStory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The map is constructed anew each time, so its setup counts too; it shows the moment at
        // 5000 ms.
        benchmark::DoNotOptimize(sim::SessionMap(story, kSessionMs / 2).draw().bits());
    }
}
BENCHMARK(drawMap)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

void drawTimeline(benchmark::State& state) {
    const sim::SessionStory story = busyStory(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(sim::SessionTimeline(story).draw().bits());
    }
}
BENCHMARK(drawTimeline)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede the application object, which picks its platform on construction. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication application(argc, argv);
    // Qt has taken its own options out by now and this call takes out the benchmark ones, so
    // whatever remains is unknown and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
