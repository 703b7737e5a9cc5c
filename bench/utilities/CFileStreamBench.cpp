// Speed of writing and reading a data file that holds a 5,000-row, 20-column table, of adding many
// fields behind such a table (every field added searches the whole text first), and of a component's
// State text: a new stream given a description, a path and many number, whole-number and flag fields
// under names of a component's length, as the fuzz entries and the editors' change checks write it for
// every snapshot, its numbers given as values or, as the declared fields write them, as texts.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/NumberWriting.h"
#include "utilities/CFileStream.h"

namespace {

constexpr int32_t kRows = 5000;
constexpr int32_t kColumns = 20;

platform::Variant LargeTable() {
  platform::VariantArray a(platform::Bounds{0, kRows - 1}, platform::Bounds{0, kColumns - 1});
  for (int32_t r = 0; r < kRows; ++r)
    for (int32_t c = 0; c < kColumns; ++c) a(r, c) = platform::Variant(r * 0.731 - c * 12.25 + 1.0 / (c + 3));
  return platform::Variant(std::move(a));
}

std::string BenchFile() { return (std::filesystem::temp_directory_path() / "velmora-bench-filestream.dat").string(); }

void BM_WriteLargeTable(benchmark::State& state) {
  const platform::Variant table = LargeTable();
  const std::string path = BenchFile();
  for (auto _ : state) {
    bku::CFileStream fs;
    fs.Initialise("TYRE DATA 2.5", {"TYRE DATA 2.4"});
    fs.AddField("DESCRIPTION", platform::Variant("bench"));
    benchmark::DoNotOptimize(fs.AddTable2d("LATERAL FORCE DATA", table));
    fs.FileWrite(path, false);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteLargeTable)->Unit(benchmark::kMillisecond);

void BM_ReadLargeTable(benchmark::State& state) {
  const std::string path = BenchFile();
  {
    bku::CFileStream fs;
    fs.Initialise("TYRE DATA 2.5", {});
    fs.AddTable2d("LATERAL FORCE DATA", LargeTable());
    fs.FileWrite(path, false);
  }
  for (auto _ : state) {
    bku::CFileStream fs;
    fs.Initialise("TYRE DATA 2.5", {});
    std::string text;
    fs.FileRead(path, text);
    platform::Variant t = fs.GetTable2d("LATERAL FORCE DATA");
    benchmark::DoNotOptimize(t);
  }
  std::filesystem::remove(path);
}
BENCHMARK(BM_ReadLargeTable)->Unit(benchmark::kMillisecond);

void BM_AddFieldsBehindLargeTable(benchmark::State& state) {
  const platform::Variant table = LargeTable();
  for (auto _ : state) {
    bku::CFileStream fs;
    fs.Initialise("TYRE DATA 2.5", {});
    fs.AddTable2d("LATERAL FORCE DATA", table);
    for (int i = 0; i < 200; ++i) fs.AddField("FIELD " + std::to_string(i), platform::Variant(i * 0.5));
    benchmark::DoNotOptimize(fs.GetFieldNumber("FIELD 199"));
  }
}
BENCHMARK(BM_AddFieldsBehindLargeTable)->Unit(benchmark::kMillisecond);

/// The names of a component's fields: longer than a short text's room, as most are.
std::vector<std::string> FieldNames(int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back("FRONT SUSPENSION FIELD " + std::to_string(i));
  return names;
}

void BM_WriteStateFields(benchmark::State& state) {
  const std::vector<std::string> names = FieldNames(static_cast<int>(state.range(0)));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bku::CFileStream fs;
    fs.Initialise("SUSPENSION 2.2", {});
    fs.AddField("DESCRIPTION", platform::Variant("bench suspension"));
    fs.AddField("FILEPATH", platform::Variant("/home/user/project/front.sus"));
    for (std::size_t i = 0; i < names.size(); ++i) {
      switch (i % 4) {
        case 0: fs.AddField(names[i], platform::Variant(static_cast<int32_t>(i))); break;
        case 1: fs.AddField(names[i], platform::Variant(int32_t{-1})); break;
        default: fs.AddField(names[i], platform::Variant(i * 0.731 + 1.0 / (static_cast<double>(i) + 3))); break;
      }
    }
    const std::string text = fs.GetContents();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteStateFields)->Arg(40)->Arg(400)->Unit(benchmark::kMicrosecond);

// The same State with its numbers figures as data files hold them (a few decimals), written as AddField of
// their values (range(1) 0) or as the declared fields write them (1): a text field of each number's text
// put together in room on the stack.
void BM_WriteStateFigures(benchmark::State& state) {
  const std::vector<std::string> names = FieldNames(static_cast<int>(state.range(0)));
  const bool asTexts = state.range(1) != 0;
  std::vector<bku::CFileStream::NameKey> keys;
  for (const std::string& name : names) keys.push_back(bku::CFileStream::KeyOf(name));
  std::size_t bytes = 0;
  for (auto _ : state) {
    bku::CFileStream fs;
    fs.Initialise("SUSPENSION 2.2", {});
    fs.AddTextField("DESCRIPTION", "bench suspension");
    fs.AddTextField("FILEPATH", "/home/user/project/front.sus");
    for (std::size_t i = 0; i < names.size(); ++i) {
      const double figure = static_cast<double>(i % 4 == 0 ? i : i * 125 % 1000) / (i % 4 == 0 ? 1 : 8);
      if (!asTexts) {
        fs.AddField(names[i], keys[i], platform::Variant(figure));
        continue;
      }
      char text[platform::kNumberTextRoom];
      const char* end = platform::WriteNumberText(text, figure);
      fs.AddTextField(names[i], keys[i], std::string_view(text, static_cast<std::size_t>(end - text)));
    }
    const std::string text = fs.GetContents();
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteStateFigures)->Args({40, 0})->Args({40, 1})->Args({400, 0})->Args({400, 1})->Unit(benchmark::kMicrosecond);

}  // namespace
