/* Exported functions of libkriging.so: one library-wide kriging instance driven through plain C
   calls (32-bit integers, doubles, arrays of doubles). Functions return codes and never throw. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#if defined(KRIGING_BUILDING_LIBRARY)
#define KRIGING_API __attribute__((visibility("default")))
#else
#define KRIGING_API
#endif

/** Creates the instance: 0 created, 1 one exists already (nothing done), -1 no memory. */
KRIGING_API int KrigingCreate(void);
/** Destroys the instance (cancelling and waiting for a running worker): 0, or 2 without instance. */
KRIGING_API int KrigingDelete(void);
/** Enters n points; block mode off: number kept after dropping repeated x, y, or -2 (memory);
    block mode on: -1 when n < 1 or memory ran out, n when partitioned, else the number kept. */
KRIGING_API int KrigingSetData(int n, const double* x, const double* y, const double* z);
/** Grid axes of nx and ny coordinates: nx * ny, -2 when memory ran out. */
KRIGING_API int KrigingSetGridCoordinate(int nx, const double* gridX, int ny, const double* gridY);
/** Semivariogram model (0 linear, 1 spherical, 2 exponential, 3 gaussian): the previous model. */
KRIGING_API int KrigingSetModel(int model);
/** The semivariogram model; -1 without instance. */
KRIGING_API int KrigingGetModel(void);
/** Variogram range (ignored when not above 1e-30): the previous range. */
KRIGING_API double KrigingSetRange(double range);
/** The variogram range. */
KRIGING_API double KrigingGetRange(void);
/** Nugget c0 and partial sill c: the sill c0 + c. */
KRIGING_API double KrigingSetSill(double c0, double c);
/** Writes nugget and partial sill and returns the sill (0.0, nothing written, without instance). */
KRIGING_API double KrigingGetSill(double* c0, double* c);
/** Block kriging on (non-zero) or off; the previous flag. Enter the data afterwards. */
KRIGING_API int KrigingSetBlockKriging(int flag);
/** Synchronous whole-data system (distances, fill, inversion): n + 1, or -1 on any failure. */
KRIGING_API int KrigingCalculate(void);
/** Kriged estimate at (x, y) after a successful KrigingCalculate. */
KRIGING_API double KrigingGetEstimation(double x, double y);
/** Starts the grid calculation on the worker thread: 0, or -1 (then finished is set). */
KRIGING_API int KrigingCalculateInThread(void);
/** Progress of the running calculation, up to KrigingGetMaxProgressBar. */
KRIGING_API int KrigingGetCurrentProgress(void);
/** Full progress scale: 1000 per block in block mode with blocks, else 1000. */
KRIGING_API int KrigingGetMaxProgressBar(void);
/** Asks the worker to stop at its next check point; returns 1. */
KRIGING_API int KrigingCancel(void);
/** Non-zero once the threaded calculation has ended (1 without instance). */
KRIGING_API int KrigingIsFinish(void);
/** Copies the nx * ny grid values (x fastest): 0, or -1 when there are none (also after a failed
    calculation). */
KRIGING_API int KrigingGetValues(double* values);

#ifdef __cplusplus
}
#endif
