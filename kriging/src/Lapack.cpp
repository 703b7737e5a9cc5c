// Loading of the LAPACK routines at the first solve and the single-thread scope around their calls.
#include "Lapack.h"

#include <dlfcn.h>

#include <mutex>

namespace kriging::lapack {

namespace {

template <class Function>
bool Find(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const Routines* Load() {
  // Local: the routines are looked up through this handle (and the libraries it depends on, where
  // OpenBLAS's thread controls live), never bound in the process's global scope.
  void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  static Routines routines;
  if (!Find(library, "dgetrf_", routines.dgetrf) || !Find(library, "dgetrs_", routines.dgetrs) ||
      !Find(library, "dlange_", routines.dlange) || !Find(library, "dgecon_", routines.dgecon)) {
    dlclose(library);
    return nullptr;
  }
  // Both or neither: a library with only one of them is not controlled.
  if (!Find(library, "openblas_get_num_threads", routines.getThreads) ||
      !Find(library, "openblas_set_num_threads", routines.setThreads)) {
    routines.getThreads = nullptr;
    routines.setThreads = nullptr;
  }
  return &routines;
}

// Scopes alive and the thread count the first of them found.
std::mutex g_scopeMutex;
int g_scopes = 0;
int g_savedThreads = 1;

}  // namespace

const Routines* Get() {
  static const Routines* const routines = Load();
  return routines;
}

SingleThreadScope::SingleThreadScope(const Routines& routines) : routines_(routines) {
  if (routines_.setThreads == nullptr) return;
  const std::lock_guard<std::mutex> lock(g_scopeMutex);
  if (g_scopes++ == 0) {
    g_savedThreads = routines_.getThreads();
    if (g_savedThreads != 1) routines_.setThreads(1);
  }
}

SingleThreadScope::~SingleThreadScope() {
  if (routines_.setThreads == nullptr) return;
  const std::lock_guard<std::mutex> lock(g_scopeMutex);
  if (--g_scopes == 0 && g_savedThreads != 1) routines_.setThreads(g_savedThreads);
}

}  // namespace kriging::lapack
