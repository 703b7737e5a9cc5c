// The kriging library loads LAPACK (and the BLAS under it, OpenBLAS with its thread pool where it
// serves them) at its first solve, not when a program that links it starts: a program that never
// kriges never loads them. A program of its own, linking the library alone.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "KrigingTestPoints.h"
#include "kriging/Kriging.h"

namespace {

bool Loaded(const char* soname) {
  void* library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
  if (library != nullptr) dlclose(library);
  return library != nullptr;
}

TEST(KrigingLapackLoad, TheFirstSolveLoadsLapackAndNothingBefore) {
  const char* libraries[] = {"liblapack.so.3", "libblas.so.3", "libopenblas.so.0"};
  for (const char* library : libraries) EXPECT_FALSE(Loaded(library)) << library << " at start";

  ASSERT_EQ(KrigingCreate(), 0);
  KrigingSetBlockKriging(0);
  const kriging_test::Points points = kriging_test::Scattered(40);
  ASSERT_EQ(KrigingSetData(points.Count(), points.x.data(), points.y.data(), points.z.data()), 40);
  const double axis[] = {0.0, 0.5, 1.0};
  KrigingSetGridCoordinate(3, axis, 3, axis);
  KrigingSetModel(2);
  KrigingSetRange(0.5);
  KrigingSetSill(0.1, 1.0);
  for (const char* library : libraries) EXPECT_FALSE(Loaded(library)) << library << " before the solve";

  ASSERT_EQ(KrigingCalculate(), 41);
  EXPECT_TRUE(Loaded("liblapack.so.3"));
  EXPECT_NEAR(KrigingGetEstimation(points.x[5], points.y[5]), points.z[5], 1e-9);
  EXPECT_EQ(KrigingDelete(), 0);
}

}  // namespace
