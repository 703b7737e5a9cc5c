// The exported C functions of libkriging.so on the one library-wide kriging instance. Calls that
// touch the instance's data first wait for a running worker, so none of them can race with it.
#define KRIGING_BUILDING_LIBRARY
#include "kriging/Kriging.h"

#include <memory>
#include <new>

#include "kriging/KrigingGridEngine.h"

namespace {

// The one instance; only the calling thread touches this pointer, the worker gets the engine.
std::unique_ptr<kriging::KrigingGridEngine> g_instance;

// The instance once no worker runs on it any more, or nullptr.
kriging::KrigingGridEngine* IdleInstance() {
  if (g_instance) g_instance->WaitForWorker();
  return g_instance.get();
}

}  // namespace

extern "C" {

int KrigingCreate(void) {
  if (g_instance) return 1;
  g_instance.reset(new (std::nothrow) kriging::KrigingGridEngine());
  return g_instance ? 0 : -1;
}

int KrigingDelete(void) {
  if (!g_instance) return 2;
  // Destruction cancels a running worker and waits for it before anything is released.
  g_instance.reset();
  return 0;
}

int KrigingSetData(int n, const double* x, const double* y, const double* z) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  if (engine->GetBlockMode() != 0) return engine->SetData(n, x, y, z);
  // Blocks of an earlier data set must not come back if block mode is switched on later.
  engine->ReleaseBlocks();
  return engine->SetPoints(n, x, y, z);
}

int KrigingSetGridCoordinate(int nx, const double* gridX, int ny, const double* gridY) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  return engine->SetGridCoordinates(nx, gridX, ny, gridY);
}

int KrigingSetModel(int model) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0;
  return engine->SetModel(model);
}

int KrigingGetModel(void) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  return engine->GetModel();
}

double KrigingSetRange(double range) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0.0;
  return engine->SetRange(range);
}

double KrigingGetRange(void) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0.0;
  return engine->GetRange();
}

double KrigingSetSill(double c0, double c) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0.0;
  return engine->SetSill(c0, c);
}

double KrigingGetSill(double* c0, double* c) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0.0;
  return engine->GetSill(c0, c);
}

int KrigingSetBlockKriging(int flag) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  const int previous = engine->GetBlockMode();
  engine->SetBlockMode(flag);
  engine->SetWindowFilter(0);
  return previous;
}

int KrigingCalculate(void) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  // A cancel left over from an earlier threaded run must not stop this calculation.
  engine->ClearCancel();
  if (engine->ComputeDistances() < 0) return -1;
  if (engine->FillSystem() < 0) return -1;
  return engine->InvertSystem() < 0 ? -1 : engine->GetPointCount() + 1;
}

double KrigingGetEstimation(double x, double y) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return 0.0;
  return engine->Estimate(x, y);
}

int KrigingCalculateInThread(void) {
  if (!g_instance) return -1;
  return g_instance->StartWorker();
}

int KrigingGetCurrentProgress(void) {
  if (!g_instance) return 0;
  return g_instance->GetCurrentProgress();
}

int KrigingGetMaxProgressBar(void) {
  if (!g_instance) return 0;
  return g_instance->GetMaxProgress();
}

int KrigingCancel(void) {
  if (!g_instance) return 0;
  return g_instance->RequestCancel();
}

int KrigingIsFinish(void) {
  if (!g_instance) return 1;
  return g_instance->IsFinished();
}

int KrigingGetValues(double* values) {
  kriging::KrigingGridEngine* engine = IdleInstance();
  if (engine == nullptr) return -1;
  return engine->GetValues(values);
}

}  // extern "C"
