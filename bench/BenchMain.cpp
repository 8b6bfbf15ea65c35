// Runs the benchmarks, then sums up where the time of one processBlock goes at 48 kHz, stereo,
// blocks of 256, from the "breakdown" rows (each a whole measurement; the stages are told
// apart by difference, so the rows add up to the whole).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
// Prints the usual console table and keeps, for each breakdown benchmark, its per_frame figure so
// that printBreakdown can add up the stages once every run is over.
class BreakdownReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // The console output goes first, so the normal table is the same as without this reporter.
        ConsoleReporter::ReportRuns (runs);

        for (const auto& run : runs)
        {
            const auto& name = run.run_name.function_name;
            const auto counter = run.counters.find ("per_frame");
            // Keeps only runs that did not fail, whose name contains "breakdown" and that carry a
            // per_frame counter. Those names are the keys printBreakdown looks up.
            if (run.error_occurred || name.find ("breakdown") == std::string::npos || counter == run.counters.end())
                continue;

            // With repetitions, the median stands; otherwise the one run.
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && medians.count (name) == 0))
                perFrame[name] = counter->second.value;
            // Marks the name once a median has been stored, so no later plain run under the same
            // name can replace it.
            if (run.aggregate_name == "median")
                medians[name] = true;
        }
    }

    // Call this after RunSpecifiedBenchmarks, since the maps fill during the runs. Each stage is
    // the difference between two whole measurements. For example, with modulation 10, tangents 14,
    // engine 30 and normal 36 ns, the rows read 10, 4, 16 and 6, which sum to 36.
    void printBreakdown() const
    {
        const double modulation = get ("engineBenchmark/breakdown_modulation");
        const double withTangents = get ("engineBenchmark/breakdown_modulation_tangents");
        const double engine = get ("engineBenchmark/breakdown_engine");
        const double engineHq = get ("engineBenchmark/breakdown_engine_hq");
        const double oversampler = get ("breakdown_oversampler");
        const double normal = get ("processBlockBenchmark/breakdown_normal");
        const double hq = get ("processBlockBenchmark/breakdown_hq");

        // get gives 0 for a name that never ran, for example one left out by a filter. Without all
        // seven figures, the differences would mix real rows with missing ones.
        if (normal <= 0.0 || hq <= 0.0 || engine <= 0.0 || engineHq <= 0.0 || oversampler <= 0.0
            || modulation <= 0.0 || withTangents <= 0.0)
            return; // filtered out: nothing whole to sum up

        // Prints the label left-aligned in 58 columns and the value in 7 columns with one decimal.
        const auto row = [] (const char* what, double ns) { std::printf ("  %-58s %7.1f\n", what, ns); };

        std::printf ("\nWhere the time goes: 48 kHz, stereo, blocks of 256, ns per frame\n");
        std::printf ("normal mode\n");
        row ("engine: modulation (LFO, smoothers, clock, corner)", modulation);
        row ("engine: anti-alias tangents", withTangents - modulation);
        row ("engine: audio path (delay glide, dither, filters, delay line)", engine - withTangents);
        row ("around the engine (input check, meters, MIX, POWER)", normal - engine);
        row ("processBlock", normal);
        std::printf ("HQ mode\n");
        // The HQ engine is not split into stages, because the modulation-only passes are measured
        // at 1x only.
        row ("engine: modulation per frame, audio path at 4x", engineHq);
        row ("oversampler, up and down", oversampler);
        row ("around them (input check, meters, MIX, POWER, dry delay)", hq - engineHq - oversampler);
        row ("processBlock", hq);
        // For example, hq 90 and normal 36 print 2.50.
        std::printf ("  HQ / normal: %.2f\n", hq / normal);
    }

private:
    // Keyed by function name. The per_frame counter is an inverted rate of frames per iteration,
    // so it holds seconds per frame.
    std::map<std::string, double> perFrame;
    // Names whose median has been seen.
    std::map<std::string, bool> medians;

    double get (const std::string& name) const
    {
        const auto found = perFrame.find (name);
        // Seconds become ns. A missing name gives 0.0, which printBreakdown treats as absent.
        return found == perFrame.end() ? 0.0 : found->second * 1e9;
    }
};
} // namespace

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    // Any argument the library did not take ends the run with status 1.
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    BreakdownReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // Only after all benchmarks have finished, so every breakdown row is known.
    reporter.printBreakdown();
    benchmark::Shutdown();
    return 0;
}
