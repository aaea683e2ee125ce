#!/usr/bin/env python3
"""Synthetic solver runs and a double-precision peer of the harmonic fit.

Writes, into the folder given as the first argument, the series of solver
runs with known transfer functions in the layouts the solver writes them
(free body, restrained body, forced heave, selected pressures, sectional
loads, a calm-sea run), and for every series a file <series>.peer with the
fit of its analysis window computed here in double precision:

    the window is the last R + 1 = 630 records (dt = 0.1 s);
    the mean is the plain average of the window's samples;
    the mean-removed samples are fitted by sum_k a_k cos(w_k t) + b_k sin(w_k t)
    in the continuous least-squares sense: the normal matrix holds the exact
    integrals of the basis products over [t_first, t_last], the right-hand
    sides are trapezoidal sums over the samples.

Each line of a .peer file is one channel: the mean, then a_k and b_k of the
analysis frequencies in order. A file <series>.known holds, per channel, the
mean and the real and imaginary parts of the transfer function per unit wave
amplitude at each wave component, as the series were made.

With "interface-series" it writes instead the runs of the interface-file
check: two free runs (motions and two panels' pressures) and two restrained
ones (exciting forces); with "interface-cards <listing>", after the program
has analysed the free runs, the file interface.peer with the W1MOTION and
W1PANPRE values the interface files must hold, and with "restrained-cards
<listing>" restrained.peer with the W1EXFORC values of the restrained runs.
"""

import math
import os
import re
import sys

import numpy as np

DT = 0.1
STEPS = 1001
WINDOW = 630  # R + 1 samples, R = int(62.85 / 0.1 + 1) = 629
OMEGAS = np.array([0.4, 0.5, 0.6])  # wave components [rad/s]
AMPLITUDES = np.array([0.5, 0.8, 1.1])  # wave amplitudes [m]
PHASES = np.array([0.3, -1.1, 2.0])  # wave phases [rad]
FIT = np.array([0.3, 0.4, 0.5, 0.6, 0.7])  # guard, components, guard
CALM_FIT = np.array([0.5, 0.75])  # the calm run's artificial component and 1.5 w

TIMES = DT * np.arange(STEPS)


def e14(v):
    """Fortran 1PE14.6."""
    return "%14.6E" % v


def f14(v):
    return "%14.6f" % v


def e20(v):
    """Fortran 1PE20.10."""
    return "%20.10E" % v


def wave(t):
    return sum(a * np.cos(w * t + p) for w, a, p in zip(OMEGAS, AMPLITUDES, PHASES))


def response(t, mean, raos, scale=1.0):
    """mean + sum_k Re(H_k A_k e^(i (w_k t + phi_k))) and its time derivatives."""
    x = np.full_like(t, mean, dtype=float)
    v = np.zeros_like(t, dtype=float)
    acc = np.zeros_like(t, dtype=float)
    for w, a, p, h in zip(OMEGAS, AMPLITUDES, PHASES, raos):
        z = scale * h * a * np.exp(1j * (w * t + p))
        x += z.real
        v += (1j * w * z).real
        acc += (-w * w * z).real
    return x, v, acc


def write_six(name, head, columns):
    with open(name, "w") as f:
        f.write(head)
        for i, t in enumerate(TIMES):
            f.write(f14(t) + "".join(e14(c[i]) for c in columns) + "\n")


def write_records(name, head, columns, first, per_line, time_format=f14, value_format=e14):
    with open(name, "w") as f:
        f.write(head)
        for i, t in enumerate(TIMES):
            vals = [c[i] for c in columns]
            f.write(time_format(t) + "".join(value_format(v) for v in vals[:first]) + "\n")
            for k in range(first, len(vals), per_line):
                f.write(" " * 14 + "".join(value_format(v) for v in vals[k:k + per_line]) + "\n")


def read_window(name, head_lines, values_per_step):
    """The last WINDOW steps of a series as list-directed reads see them."""
    with open(name) as f:
        tokens = []
        steps = []
        for n, line in enumerate(f):
            if n < head_lines:
                continue
            tokens.extend(float(x) for x in line.replace(",", " ").split())
            if len(tokens) >= values_per_step:
                steps.append(tokens[:values_per_step])
                tokens = []
    data = np.array(steps[-WINDOW:], dtype=float)
    return data[:, 0], data[:, 1:]


def normal_matrix(omega, t1, t2):
    K = len(omega)
    A = np.zeros((2 * K, 2 * K))
    h = (t2 - t1) / 2
    for p in range(K):
        for q in range(K):
            s = omega[q] + omega[p]
            cs = (math.sin(s * t2) - math.sin(s * t1)) / (2 * s)
            cc = (math.cos(s * t1) - math.cos(s * t2)) / (2 * s)
            if p == q:
                A[p, p] = h + cs
                A[K + p, K + p] = h - cs
                A[p, K + p] = A[K + p, p] = cc
                continue
            d = omega[q] - omega[p]
            ds = (math.sin(d * t2) - math.sin(d * t1)) / (2 * d)
            dc = (math.cos(d * t1) - math.cos(d * t2)) / (2 * d)
            A[p, q] = cs + ds
            A[p, K + q] = cc + dc
            A[K + p, q] = cc - dc
            A[K + p, K + q] = ds - cs
    return A


def peer_fit(t, x, omega):
    """Rows per channel: mean, a_1..a_K, b_1..b_K."""
    mean = x.mean(axis=0)
    w = x - mean
    weights = np.zeros_like(t)
    dt = np.diff(t)
    weights[:-1] += dt / 2
    weights[1:] += dt / 2
    basis = np.concatenate([np.cos(np.outer(omega, t)), np.sin(np.outer(omega, t))])
    B = (basis * weights) @ w
    coef = np.linalg.solve(normal_matrix(omega, t[0], t[-1]), B)
    return np.column_stack([mean, coef.T])


def write_peer(name, head_lines, values_per_step, omega=FIT):
    t, x = read_window(name, head_lines, values_per_step)
    np.savetxt(name + ".peer", peer_fit(t, x, omega), fmt="%.12e")


def write_known(name, means, raos):
    """raos[channel][component], per unit wave amplitude."""
    with open(name + ".known", "w") as f:
        for m, h in zip(means, raos):
            f.write(" ".join(["%.12e" % m] + ["%.12e %.12e" % (z.real, z.imag) for z in h]) + "\n")


MOTION_HEAD = 'title="response"\n variables=t,d1,d2,d3,d4,d5,d6,wav\nzone\n'
FORCE_HEAD = 'title="wave force and moment"\n variables=t,f1,f2,f3,f4,f5,f6,wav\nzone\n'


def free_body():
    """Motions of a free body: six modes with their own transfer functions."""
    means = [0.01, 0.0, -0.12, 0.2, 0.5, 0.0]
    raos = [[(0.3 + 0.1 * j) * np.exp(1j * (0.4 * j + 0.2 * k)) for k in range(3)] for j in range(6)]
    cols = [response(TIMES, m, h) for m, h in zip(means, raos)]
    eta = wave(TIMES)
    for suffix, part in (("", 0), ("_vel", 1), ("_acc", 2)):
        name = "free_mot" + suffix
        write_six(name, MOTION_HEAD, [c[part] for c in cols] + [eta])
        write_peer(name, 3, 8)
    write_known("free_mot", means, raos)


def restrained_body():
    """Exciting forces of a restrained body."""
    means = [-1.5e3, 0.0, 2.0e4, 0.0, -3.0e5, 0.0]
    raos = [[(1.0e4 * (j + 1)) * np.exp(1j * (0.3 * j - 0.5 * k)) for k in range(3)]
            for j in range(6)]
    cols = [response(TIMES, m, h)[0] for m, h in zip(means, raos)]
    write_six("fixed_frc", FORCE_HEAD, cols + [wave(TIMES)])
    write_peer("fixed_frc", 3, 8)
    write_known("fixed_frc", means, raos)


def forced_heave():
    """Heave force of a forced heave A cos(w t): A (a w^2 cos w t + b w sin w t)."""
    a = np.array([2.0e5, 1.8e5, 1.7e5])  # added mass [kg]
    b = np.array([3.0e4, 4.0e4, 3.5e4])  # damping [kg/s]
    motion = 0.5  # forced-motion amplitude [m]
    heave = sum(motion * (ak * w * w * np.cos(w * TIMES) + bk * w * np.sin(w * TIMES))
                for w, ak, bk in zip(OMEGAS, a, b))
    zero = np.zeros_like(TIMES)
    write_six("forced_frc", FORCE_HEAD, [zero, zero, heave - 5.0e3, zero, zero, zero, zero])
    write_peer("forced_frc", 3, 8)
    # The "transfer functions" known here are the added mass and damping.
    write_known("forced_frc", [0.0, 0.0, -5.0e3, 0.0, 0.0, 0.0],
                [[0j] * 3, [0j] * 3, [complex(ak, bk) for ak, bk in zip(a, b)], [0j] * 3, [0j] * 3,
                 [0j] * 3])


def pressures():
    """Ten selected pressure points, a record per step (7 on the first line)."""
    means = [100.0 * (p - 4) for p in range(10)]
    raos = [[(2.0e3 + 300 * p) * np.exp(1j * (0.25 * p + 0.7 * k)) for k in range(3)]
            for p in range(10)]
    cols = [response(TIMES, m, h)[0] for m, h in zip(means, raos)]
    write_records("fixed_prs", " selected pressures\n", cols, 7, 8)
    write_peer("fixed_prs", 1, 11)
    write_known("fixed_prs", means, raos)


def sectional_loads():
    """Three x-cuts, a record per step: two cuts (12 values) a line."""
    means, raos = [], []
    for k in range(3):
        for c in range(6):
            means.append(1.0e4 * (c + 1) * (k + 1))
            raos.append([(5.0e4 * (c + 1) + 1.0e4 * k) * np.exp(1j * (0.2 * c - 0.3 * k + 0.5 * m))
                         for m in range(3)])
    cols = [response(TIMES, m, h)[0] for m, h in zip(means, raos)]
    head = ' TITLE= "' + "free_x_total.ld".ljust(200) + '"\n'
    write_records("free_x_total.ld", head, cols, 12, 12, value_format=e20)
    write_peer("free_x_total.ld", 1, 19)
    write_known("free_x_total.ld", means, raos)


def calm_sea():
    """A run without waves: steady relative motions and a slow drift-free wobble."""
    means = [-0.35, 0.2]
    cols = [m + 1e-3 * np.sin(0.5 * TIMES + p) for p, m in enumerate(means)]
    write_records("calm_rel", " relative motions\n", cols, 7, 8)
    write_peer("calm_rel", 1, 3, CALM_FIT)
    write_known("calm_rel", means, [[0j], [0j]])


# The two free runs of the interface-file check: a barge in head seas of
# 0.5 m at two periods, its six motions and the pressures of two panels.
INTERFACE_RUNS = (("t8", 8.0), ("t12", 12.0))
INTERFACE_STEPS = 1001
INTERFACE_AMPLITUDE = 0.5  # [m]
LENGTH_SCALE = 2.0
MASS_SCALE = 8.0
MOTION_MEANS = [0.02, 0.0, -0.05, 0.3, -0.4, 0.0]  # [m] and [deg]
PANEL_MEANS = [-1.0e4, -5.0e3]  # [Pa]


def interface_raos(T):
    """Transfer functions per metre of wave of a run of period T: surge, sway,
    heave [m/m], roll, pitch, yaw [deg/m]; then the two panels' pressures [Pa/m]."""
    s = T / 10.0
    motions = [0.3 * s * np.exp(0.5j), 0.05 * np.exp(-0.3j), 0.9 * np.exp(0.3j * s),
               0.5 * s * np.exp(1.0j), 2.0 * np.exp(-0.7j * s), 0.2 * np.exp(2.0j)]
    panels = [2000.0 * np.exp(0.5j), 500.0 * s * np.exp(-0.8j)]
    return motions, panels


def interface_series():
    """The motion (with its exact derivatives), force and panel-pressure series
    of both runs, 100 s at 0.1 s."""
    t = DT * np.arange(INTERFACE_STEPS)
    for name, T in INTERFACE_RUNS:
        w = 2 * math.pi / T
        motions, panels = interface_raos(T)
        eta = INTERFACE_AMPLITUDE * np.cos(w * t)
        parts = []
        for m, h in zip(MOTION_MEANS, motions):
            z = h * INTERFACE_AMPLITUDE * np.exp(1j * w * t)
            parts.append((m + z.real, (1j * w * z).real, (-w * w * z).real))
        for suffix, k in (("", 0), ("_vel", 1), ("_acc", 2)):
            with open(name + ".mot" + suffix, "w") as f:
                f.write(MOTION_HEAD)
                for i, ti in enumerate(t):
                    f.write(f14(ti) + "".join(e14(p[k][i]) for p in parts) + e14(eta[i]) + "\n")
        with open(name + ".frc", "w") as f:
            f.write(FORCE_HEAD)
            for i, ti in enumerate(t):
                f.write(f14(ti) + e14(1000.0 + 200.0 * math.cos(w * ti)) + e14(0.0) * 5 +
                        e14(eta[i]) + "\n")
        with open(name + ".pr", "w") as f:
            f.write("Panels and steps:%6d%7d\n" % (len(panels), INTERFACE_STEPS))
            for i, ti in enumerate(t):
                values = [m + (h * INTERFACE_AMPLITUDE * np.exp(1j * w * ti)).real
                          for m, h in zip(PANEL_MEANS, panels)]
                f.write("%11.3f" % ti + "".join("%13.5E" % v for v in values) + "\n")


RESTRAINED_RUNS = (("r8", 8.0), ("r12", 12.0))
FORCE_MEANS = [-1.5e3, 0.0, 2.0e4, 0.0, -3.0e5, 0.0]  # [N] and [N m]


def exciting_forces(T):
    """Wave-exciting forces [N/m] and moments [N m/m] of a restrained run of period T."""
    s = T / 10.0
    return [1.0e4 * s * np.exp(0.4j), 2.0e3 * np.exp(-1.2j), 5.0e5 * np.exp(0.2j * s),
            1.0e5 * np.exp(2.5j), 3.0e6 * s * np.exp(-0.5j), 2.0e5 * np.exp(1.0j * s)]


def restrained_series():
    """The force series of both restrained runs (the body at rest), 100 s at 0.1 s."""
    t = DT * np.arange(INTERFACE_STEPS)
    for name, T in RESTRAINED_RUNS:
        w = 2 * math.pi / T
        eta = INTERFACE_AMPLITUDE * np.cos(w * t)
        for suffix in ("", "_vel", "_acc"):
            with open(name + ".mot" + suffix, "w") as f:
                f.write(MOTION_HEAD)
                for i, ti in enumerate(t):
                    f.write(f14(ti) + e14(0.0) * 6 + e14(eta[i]) + "\n")
        forces = [m + (h * INTERFACE_AMPLITUDE * np.exp(1j * w * t)).real
                  for m, h in zip(FORCE_MEANS, exciting_forces(T))]
        with open(name + ".frc", "w") as f:
            f.write(FORCE_HEAD)
            for i, ti in enumerate(t):
                f.write(f14(ti) + "".join(e14(c[i]) for c in forces) + e14(eta[i]) + "\n")


def analysis_windows(listing):
    """The (first, last) sample times of every analysis the listing reports."""
    windows = []
    with open(listing) as f:
        for line in f:
            m = re.search(r"series from time\s+(\S+)\s+to\s+time\s+(\S+)", line)
            if m:
                windows.append((float(m.group(1)), float(m.group(2))))
    return windows


def window_samples(name, head_lines, window):
    data = np.loadtxt(name, skiprows=head_lines)
    keep = (data[:, 0] >= window[0] - DT / 2) & (data[:, 0] <= window[1] + DT / 2)
    return data[keep, 0], data[keep, 1:]


def interface_cards(listing):
    """The peer's W1MOTION and W1PANPRE values of both interface files.

    Each run is analysed over the window the program reports for it (the one
    spanning /CYCLES=4 of its periods) at its frequency w and the guard 1.5 w;
    the transfer function of a channel is (a - i b) / A, the wave's phase
    being 0. Motions come from the accelerations, -H / w^2; rotations go to
    radians on the results file and to radians per structural length unit on
    the load file; pressures take MASS_SCALE / LENGTH_SCALE^2. Output
    frequency 1 is the longest period.
    """
    windows = analysis_windows(listing)
    order = sorted(INTERFACE_RUNS, key=lambda run: -run[1])
    lines = []
    for r, (name, T) in enumerate(order, start=1):
        w = 2 * math.pi / T
        window = min(windows, key=lambda p: abs((p[1] - p[0]) - 4 * T))
        omega = np.array([w, 1.5 * w])
        t, acc = window_samples(name + ".mot_acc", 3, window)
        fit = peer_fit(t, acc[:, :6], omega)
        motion = [-(row[1] - 1j * row[3]) / INTERFACE_AMPLITUDE / (w * w) for row in fit]
        for file, rotation in (("results", 1.0), ("load", LENGTH_SCALE)):
            values = []
            for j, z in enumerate(motion):
                if j >= 3:
                    z = z * math.pi / 180.0 / rotation
                values += [z.real, z.imag]
            lines.append("%s W1MOTION %d 0 " % (file, r) + " ".join("%.12e" % v for v in values))
        t, p = window_samples(name + ".pr", 1, window)
        fit = peer_fit(t, p, omega)
        for panel, row in enumerate(fit, start=1):
            z = (row[1] - 1j * row[3]) / INTERFACE_AMPLITUDE * MASS_SCALE / LENGTH_SCALE ** 2
            lines.append("load W1PANPRE %d %d %.12e %.12e" % (r, panel, z.real, z.imag))
    with open("interface.peer", "w") as f:
        f.write("\n".join(lines) + "\n")


def restrained_cards(listing):
    """The peer's W1EXFORC values of the restrained runs' results file: the
    force series fitted as the motions are, unscaled."""
    windows = analysis_windows(listing)
    order = sorted(RESTRAINED_RUNS, key=lambda run: -run[1])
    lines = []
    for r, (name, T) in enumerate(order, start=1):
        w = 2 * math.pi / T
        window = min(windows, key=lambda p: abs((p[1] - p[0]) - 4 * T))
        t, x = window_samples(name + ".frc", 3, window)
        fit = peer_fit(t, x[:, :6], np.array([w, 1.5 * w]))
        values = []
        for row in fit:
            z = (row[1] - 1j * row[3]) / INTERFACE_AMPLITUDE
            values += [z.real, z.imag]
        lines.append("results W1EXFORC %d 0 " % r + " ".join("%.12e" % v for v in values))
    with open("restrained.peer", "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.chdir(sys.argv[1])
    if len(sys.argv) > 2 and sys.argv[2] == "interface-series":
        interface_series()
        restrained_series()
        return
    if len(sys.argv) > 3 and sys.argv[2] == "interface-cards":
        interface_cards(sys.argv[3])
        return
    if len(sys.argv) > 3 and sys.argv[2] == "restrained-cards":
        restrained_cards(sys.argv[3])
        return
    free_body()
    restrained_body()
    forced_heave()
    pressures()
    sectional_loads()
    calm_sea()


if __name__ == "__main__":
    main()
