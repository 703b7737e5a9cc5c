// The few LAPACK routines the kriging engine calls, found in liblapack.so.3 at the first solve
// rather than linked: a process that never solves never loads the library, and OpenBLAS, where it
// serves LAPACK, never starts its thread pool there. Fortran calling convention: every argument by
// address, the hidden length of each character argument last.
#pragma once

#include <cstddef>

namespace kriging::lapack {

/// The soname the routines are looked up in; Debian's alternatives choose the library behind it.
inline constexpr const char* kLibraryName = "liblapack.so.3";

/// Entry points of the loaded library.
struct Routines {
  void (*dgetrf)(const int* m, const int* n, double* a, const int* lda, int* ipiv, int* info) = nullptr;
  void (*dgetrs)(const char* trans, const int* n, const int* nrhs, const double* a, const int* lda, const int* ipiv,
                 double* b, const int* ldb, int* info, std::size_t transLength) = nullptr;
  double (*dlange)(const char* norm, const int* m, const int* n, const double* a, const int* lda, double* work,
                   std::size_t normLength) = nullptr;
  void (*dgecon)(const char* norm, const int* n, const double* a, const int* lda, const double* anorm, double* rcond,
                 double* work, int* iwork, int* info, std::size_t normLength) = nullptr;
  /// OpenBLAS's thread count, where OpenBLAS serves the library (nullptr elsewhere).
  int (*getThreads)() = nullptr;
  void (*setThreads)(int threads) = nullptr;
};

/// The routines, loaded by the first call from any thread (later calls wait for it and get the
/// same answer); nullptr when the library or one of the four routines cannot be found. The library
/// stays loaded until the process ends.
const Routines* Get();

/// Keeps OpenBLAS's routines on their calling thread while any scope lives: a factorisation's
/// rounding depends on the number of threads that share it, and threads that hand over every step
/// of a small system cost more than its arithmetic, above all on a busy machine. The first scope
/// sets one thread, the last one to end restores the process's count. Nothing where the routines
/// are not OpenBLAS's.
class SingleThreadScope {
public:
  explicit SingleThreadScope(const Routines& routines);
  ~SingleThreadScope();
  SingleThreadScope(const SingleThreadScope&) = delete;
  SingleThreadScope& operator=(const SingleThreadScope&) = delete;

private:
  const Routines& routines_;
};

}  // namespace kriging::lapack
