// The main of every GUI benchmark program (guimain.cpp): the offscreen platform unless the
// environment chose one, settings in a temporary folder of the run (windows keep their placement
// there, never in the user's), the program's application object with its numeric locale and font,
// then the benchmarks. A program that needs more around its benchmarks defines one PassosBench at
// namespace scope:
//   const PassosBench passos([] { wLOGO = new TwLOGO; }, [] { delete wLOGO; });
#ifndef BENCH_GUIMAIN_H
#define BENCH_GUIMAIN_H

#include <functional>
#include <vector>

// `antes` runs once the application exists, before the benchmarks; `depois` after them, while the
// application still exists.
struct PassosBench
{
  explicit PassosBench(std::function<void()> antes, std::function<void()> depois = {});
};

// Median of a benchmark's samples.
double Mediana(std::vector<double> v);

// Peak resident memory of the process so far, in MB.
double PicoMB();

#endif
