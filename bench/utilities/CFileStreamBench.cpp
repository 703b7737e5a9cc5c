// Speed of writing and reading a data file that holds a 5,000-row, 20-column table, and of adding
// many fields behind such a table (every field added searches the whole text first).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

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

}  // namespace
