// Reading a large token file, beside a plain split of the same bytes into lines.

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "support/kivo_stream.h"

namespace tessary {
namespace {

// A pool-like file: many small blocks of labels with strings and numbers.
const std::string& SampleFile() {
  static const std::string data = [] {
    KivoStream out;
    out.Header(344).Nl().Label(1354).Float(16.0f).Nl();
    for (int frame = 0; frame < 200000; ++frame) {
      out.Header(323).Nl();
      out.Label(4007).String("Frame " + std::to_string(frame)).Nlb();
      out.Label(1825).String("render-node-17").Nlb();
      out.Label(1566).Int(frame).Nl();
      out.Label(1827).Float(0.25f).Nl();
      out.Label(1828).Int(1765000000 + frame).Nl();
      out.EndHeader(323).Nl();
    }
    out.EndHeader(344).Nl();
    return out.TakeData();
  }();
  return data;
}

void ReadTokens(benchmark::State& state) {
  const std::string& data = SampleFile();
  for (auto _ : state) {
    KivoStream in(data);
    std::string text;
    std::int64_t number = 0, sum = 0;
    float percent = 0;
    for (Token token; in.ReadToken(token);) {
      if (token.type != TokenType::Label) continue;
      switch (token.id) {
        case 4007:
        case 1825: in.ReadString(text); break;
        case 1827: in.ReadFloat(percent); break;
        default: in.ReadInt(number); sum += number;
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// The baseline: find every line and copy it out, the least any line reader does.
void SplitLines(benchmark::State& state) {
  const std::string& data = SampleFile();
  for (auto _ : state) {
    std::string line;
    std::size_t lines = 0;
    for (std::size_t pos = 0; pos < data.size();) {
      const void* newline = std::memchr(data.data() + pos, '\n', data.size() - pos);
      const std::size_t end = newline ? static_cast<const char*>(newline) - data.data() : data.size();
      line.assign(data, pos, end - pos);
      benchmark::DoNotOptimize(line.data());
      ++lines;
      pos = end + 1;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

BENCHMARK(ReadTokens)->Name("stream_read_tokens")->Unit(benchmark::kMillisecond);
BENCHMARK(SplitLines)->Name("stream_read_tokens.baseline")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessary
