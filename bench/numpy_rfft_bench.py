#!/usr/bin/env python3
"""numpy.fft.rfft of the series sizes of fourier_bench (NSIG signals of N
samples), beside which the harmonic fit and FFTW's r2c are timed there.

Run with the interpreter that has NumPy (the build's TAVIK_NUMPY_PYTHON,
/usr/bin/python3 on Debian with python3-numpy):

    /usr/bin/python3 bench/numpy_rfft_bench.py [repeats]

Prints one line per size: NSIG, N, the best and the median time of
float32 and float64 input (NumPy transforms both in double precision).
"""

import sys
import time

import numpy as np

SIZES = [(1, 4096), (1, 65536), (100, 16384), (2000, 4096), (2000, 16384), (200, 65536)]


def timed(x, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        np.fft.rfft(x, axis=1)
        times.append(time.perf_counter() - start)
    times.sort()
    return times[0], times[len(times) // 2]


def main():
    repeats = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    print("numpy %s: numpy.fft.rfft along each signal" % np.__version__)
    print("%6s %7s %12s %12s %12s %12s" % ("NSIG", "N", "f32 best ms", "f32 med ms",
                                            "f64 best ms", "f64 med ms"))
    rng = np.random.default_rng(1)
    for nsig, n in SIZES:
        x64 = rng.standard_normal((nsig, n))
        x32 = x64.astype(np.float32)
        b32, m32 = timed(x32, repeats)
        b64, m64 = timed(x64, repeats)
        print("%6d %7d %12.2f %12.2f %12.2f %12.2f" % (nsig, n, 1e3 * b32, 1e3 * m32, 1e3 * b64,
                                                      1e3 * m64))


if __name__ == "__main__":
    main()
