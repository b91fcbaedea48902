// What speaking costs the program's own thread: say() with no service to speak to, and with a
// real speech-dispatcher (its voice writes to a file), for one line and for a whole memo screen.
//   build/test/bin/speech_bench
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/ScreenText.h"
#include "platform/speech/Speaker.h"
#include "platform/speech/SpokenText.h"
#include "tests/SpeechServer.h"

using namespace poplab;

namespace {

const host::ScreenText kLine{false, "", {"День 5:  12"}};

host::ScreenText memoScreen() {
  host::ScreenText t{true, "ПАМЯТКА", {"ПАМЯТКА"}};
  for (int i = 0; i < 18; ++i)
    t.lines.push_back("Проводящему эксперимент: каждая проба - точка на графике, таблица справа.");
  t.lines.push_back("╚══════════════════════════════════════════════════════════════════════╝");
  return t;
}

void SpokenTextOfAMemoScreen(benchmark::State& state) {
  const host::ScreenText memo = memoScreen();
  for (auto _ : state) benchmark::DoNotOptimize(platform::spokenText(memo.lines));
}
BENCHMARK(SpokenTextOfAMemoScreen);

void SayWithNoService(benchmark::State& state) {
  setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/poplab-speech.sock", 1);
  platform::Speaker speaker([] { return true; });
  for (auto _ : state) speaker.say(kLine);
}
BENCHMARK(SayWithNoService);

void SayToARealService(benchmark::State& state) {
  test::SpeechServer server;
  if (!server.start()) {
    state.SkipWithError("speech-dispatcher did not start");
    return;
  }
  setenv("SPEECHD_ADDRESS", server.address().c_str(), 1);
  platform::Speaker speaker([] { return true; });
  const host::ScreenText memo = memoScreen();
  for (auto _ : state) {
    speaker.say(memo);
    speaker.say(kLine);
  }
}
BENCHMARK(SayToARealService)->Iterations(5000);

}  // namespace

BENCHMARK_MAIN();
