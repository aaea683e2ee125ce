/* A user force library for the solver's tests, built three ways:
 *  default          one point: (0, 0, USER_FORCE_FZ) N; further points echo
 *                   the state the solver passed, so that the test can check
 *                   its conversion to metres, seconds and degrees;
 *  USER_FORCE_DIVIDE  raises a division by zero and leaves the flag set;
 *  USER_FORCE_FEW_TESTS  lacks the test entries MAX2INT and ARRAY;
 *  USER_FORCE_ECHO  also appends what it received at every call to
 *                   "library_inputs.txt" in the working folder: the call
 *                   kind, the time and, per point, x, y and the wave input;
 *  USER_FORCE_MISBEHAVE  at its first call in the time loop does what the
 *                   environment's USER_FORCE_MODE says: "null" writes through
 *                   a null pointer, "abort" aborts, "exit0" and "exit3" call
 *                   exit(0) and exit(3), "overrun" writes past the end of its
 *                   result. */
#include "include/tavik/force_library.h"

#ifdef USER_FORCE_ECHO
#include <stdio.h>
#endif

#ifdef USER_FORCE_MISBEHAVE
#include <stdlib.h>
#include <string.h>

/* Read through a volatile, so that the compiler cannot see the null. */
static float* volatile null_target = NULL;

static void misbehave(int32_t npos, float* result) {
  const char* mode = getenv("USER_FORCE_MODE");
  if (mode == NULL) return;
  if (strcmp(mode, "null") == 0) *null_target = 1.0f;
  if (strcmp(mode, "abort") == 0) abort();
  if (strcmp(mode, "exit0") == 0) exit(0);
  if (strcmp(mode, "exit3") == 0) exit(3);
  if (strcmp(mode, "overrun") == 0) {
    float* volatile r = result;
    for (int32_t k = 0; k < 6 * npos + 65536; ++k) r[k] = 1.0f;
  }
}
#endif

#ifndef USER_FORCE_FZ
#define USER_FORCE_FZ 1.0e6f
#endif

void CAL_FORCE_DLL(int32_t in_loop, int32_t ILIN, int32_t npos, const float* positions,
                   const float* wave_input, const float* displacement, const float* velocity,
                   const float* acceleration, const float* displacement_integral, float track_x,
                   float track_y, float speed, float time, float* result) {
  (void)ILIN;
#ifdef USER_FORCE_MISBEHAVE
  if (in_loop == 1) misbehave(npos, result);
#endif
  for (int32_t k = 0; k < 6 * npos; ++k) result[k] = 0.0f;
  result[2] = USER_FORCE_FZ;
#ifdef USER_FORCE_DIVIDE
  volatile float zero = 0.0f;
  volatile float q = 1.0f / zero;
  (void)q;
#endif
  if (npos >= 2) {
    float* r = result + 6;
    r[0] = time, r[1] = speed, r[2] = displacement[3], r[3] = velocity[3], r[4] = acceleration[3];
    r[5] = displacement_integral[0];
  }
#ifdef USER_FORCE_ECHO
  FILE* echo = fopen("library_inputs.txt", "a");
  if (echo != NULL) {
    fprintf(echo, "%d %.9g", (int)in_loop, (double)time);
    for (int32_t k = 0; k < npos; ++k)
      fprintf(echo, " %.9g %.9g %.9g", (double)positions[3 * k], (double)positions[3 * k + 1],
              (double)wave_input[k]);
    fprintf(echo, "\n");
    fclose(echo);
  }
#endif
  if (npos >= 3) {
    float* r = result + 12;
    r[0] = track_x, r[1] = track_y, r[2] = (float)in_loop, r[3] = positions[6],
    r[4] = wave_input[2];
    r[5] = displacement[0] + velocity[0] + acceleration[0];
  }
}

void MAX2(float a, float b, float* result) {
  *result = a > b ? a : b;
}
void SUM2(float a, float b, float* result) {
  *result = a + b;
}
void SUM2NEW(const float* AA, const float* BB, float* CC) {
  CC[0] = AA[0] + BB[0];
  CC[1] = AA[1] + BB[1];
}
#ifndef USER_FORCE_FEW_TESTS
void MAX2INT(int32_t i, int32_t j, int32_t* result) {
  *result = i > j ? i : j;
}
void ARRAY(const float* AA, float* BB) {
  for (int k = 0; k < 12; ++k) BB[k] = 2.0f * AA[k];
}
#endif
