// LU factorisation with partial pivoting of the kriging systems, on the calling thread.
#pragma once

#include <cstddef>

#include "kriging/KrigingKernels.h"

namespace kriging {

/// Systems of this order or less are factorised by `FactorLu`; larger ones by LAPACK, whose
/// multi-threaded factorisation pays for its hand-overs only on large systems.
constexpr int kSerialLuMaxOrder = 1024;

/// Factorises the m x m column-major matrix a in place into P A = L U as DGETRF does (unit lower
/// L below the diagonal, U on and above it, 1-based row interchanges in pivots), choosing as pivot
/// the first entry of largest magnitude in the column. Returns 0, or the 1-based index of the
/// first zero pivot (the factorisation then stops there).
int FactorLu(KernelLevel level, double* a, int m, int* pivots);

}  // namespace kriging
