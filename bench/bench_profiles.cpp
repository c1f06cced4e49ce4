// Costs of the settings store and of refilling the parameter combos on a profile change. Each pair
// has a reference measured in the same run: reading the same file's bytes, writing the same bytes
// without the atomic replacement.
#include "profiles/atomic_file.h"
#include "profiles/format_parameters.h"
#include "profiles/ini_file.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

const std::string kFormatFile = std::string(VARNO_SOURCE_DATA_DIR) + "/varnovideoformat.ini";

std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / name).string();
}

// Reference: the bytes of the general format-parameter file, read whole.
void ReadFormatFileBytes(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(varno::ReadFileBytes(kFormatFile));
}
BENCHMARK(ReadFormatFileBytes);

// One key of the last section: a full parse of the file.
void ReadOneKey(benchmark::State& state)
{
    varno::IniFile format(kFormatFile);
    for (auto _ : state)
        benchmark::DoNotOptimize(format.ReadString("formatInfo2706", "AudioEncoder", "null"));
}
BENCHMARK(ReadOneKey);

// A profile change: both files read afresh and ten combos filled.
void LoadProfileParameters(benchmark::State& state)
{
    varno::IniFile format(kFormatFile);
    varno::IniFile settings(TempPath("varno-bench-settings.ini"));
    settings.WriteString("formatInfo2105", "paraVideoSize", "1280x720");
    for (auto _ : state) {
        varno::ParameterCombos combos;
        varno::LoadProfileParameters(format, settings, "2105", combos);
        benchmark::DoNotOptimize(combos);
    }
}
BENCHMARK(LoadProfileParameters);

// Reference: the settings bytes written in place, without a temporary file, flush or rename.
void WriteInPlace(benchmark::State& state)
{
    std::string path = TempPath("varno-bench-plain.ini");
    std::string bytes = varno::ReadFileBytes(kFormatFile).value_or("");
    bytes.resize(4096);
    for (auto _ : state) {
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    std::remove(path.c_str());
}
BENCHMARK(WriteInPlace);

// One settings write: read, change one key, replace the file atomically (flushed to disk).
void WriteOneKey(benchmark::State& state)
{
    std::string path = TempPath("varno-bench-write.ini");
    std::string bytes = varno::ReadFileBytes(kFormatFile).value_or("");
    bytes.resize(4096);
    varno::ReplaceFileAtomically(path, bytes);
    varno::IniFile settings(path);
    int value = 0;
    for (auto _ : state)
        settings.WriteInteger("settings", "volume", ++value % 128);
    std::remove(path.c_str());
}
BENCHMARK(WriteOneKey);

} // namespace

BENCHMARK_MAIN();
