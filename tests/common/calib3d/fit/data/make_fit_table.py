#!/usr/bin/python3
"""Reference table for the bounded least-squares fitter's tests.

Codes the test functions and curve models again from their formulas, solves
each case with scipy.optimize.least_squares (MINPACK's Levenberg-Marquardt
for the unbounded cases, the trust-region reflective method with the same
bounds for the bounded ones, and the same evaluation limit for the cases
that are stopped early), and writes fit_table.tsv. The observation files
are written first, from the models with a fixed seed.

Run from this folder: /usr/bin/python3 make_fit_table.py
"""
import math
import time

import numpy as np
from scipy.optimize import least_squares


def rosenbrock(x):
    return [10 * (x[1] - x[0] ** 2), 1 - x[0]]


def freudenstein_roth(x):
    return [-13 + x[0] + ((5 - x[1]) * x[1] - 2) * x[1], -29 + x[0] + ((x[1] + 1) * x[1] - 14) * x[1]]


def powell_badly_scaled(x):
    return [1e4 * x[0] * x[1] - 1, math.exp(-x[0]) + math.exp(-x[1]) - 1.0001]


def brown_badly_scaled(x):
    return [x[0] - 1e6, x[1] - 2e-6, x[0] * x[1] - 2]


def beale(x):
    return [y - x[0] * (1 - x[1] ** i) for i, y in zip((1, 2, 3), (1.5, 2.25, 2.625))]


def jennrich_sampson(x):
    return [2 + 2 * i - (math.exp(i * x[0]) + math.exp(i * x[1])) for i in range(1, 11)]


def helical_valley(x):
    if x[0] > 0:
        th = math.atan(x[1] / x[0]) / (2 * math.pi)
    elif x[0] < 0:
        th = math.atan(x[1] / x[0]) / (2 * math.pi) + 0.5
    else:
        th = 0.25 if x[1] >= 0 else -0.25
    return [10 * (x[2] - 10 * th), 10 * (math.hypot(x[0], x[1]) - 1), x[2]]


BARD_Y = [0.14, 0.18, 0.22, 0.25, 0.29, 0.32, 0.35, 0.39, 0.37, 0.58, 0.73, 0.96, 1.34, 2.10, 4.39]


def bard(x):
    out = []
    for i in range(1, 16):
        u, v = i, 16 - i
        out.append(BARD_Y[i - 1] - (x[0] + u / (v * x[1] + min(u, v) * x[2])))
    return out


GAUSS_Y = [0.0009, 0.0044, 0.0175, 0.0540, 0.1295, 0.2420, 0.3521, 0.3989,
           0.3521, 0.2420, 0.1295, 0.0540, 0.0175, 0.0044, 0.0009]


def gaussian(x):
    return [x[0] * math.exp(-x[1] * ((8 - i) / 2 - x[2]) ** 2 / 2) - GAUSS_Y[i - 1] for i in range(1, 16)]


MEYER_Y = [34780, 28610, 23650, 19630, 16370, 13720, 11540, 9744, 8261, 7030, 6005, 5147, 4427, 3820, 3307, 2872]


def meyer(x):
    return [x[0] * math.exp(x[1] / (45 + 5 * i + x[2])) - MEYER_Y[i - 1] for i in range(1, 17)]


def box3d(x):
    out = []
    for i in range(1, 11):
        t = 0.1 * i
        out.append(math.exp(-t * x[0]) - math.exp(-t * x[1]) - x[2] * (math.exp(-t) - math.exp(-10 * t)))
    return out


def powell_singular(x):
    return [x[0] + 10 * x[1], math.sqrt(5) * (x[2] - x[3]), (x[1] - 2 * x[2]) ** 2,
            math.sqrt(10) * (x[0] - x[3]) ** 2]


def wood(x):
    return [10 * (x[1] - x[0] ** 2), 1 - x[0], math.sqrt(90) * (x[3] - x[2] ** 2), 1 - x[2],
            math.sqrt(10) * (x[1] + x[3] - 2), (x[1] - x[3]) / math.sqrt(10)]


KO_Y = [0.1957, 0.1947, 0.1735, 0.1600, 0.0844, 0.0627, 0.0456, 0.0342, 0.0323, 0.0235, 0.0246]
KO_U = [4, 2, 1, 0.5, 0.25, 0.167, 0.125, 0.1, 0.0833, 0.0714, 0.0625]


def kowalik_osborne(x):
    return [y - x[0] * (u * u + u * x[1]) / (u * u + u * x[2] + x[3]) for y, u in zip(KO_Y, KO_U)]


def brown_dennis(x):
    out = []
    for i in range(1, 21):
        t = i / 5
        out.append((x[0] + t * x[1] - math.exp(t)) ** 2 + (x[2] + x[3] * math.sin(t) - math.cos(t)) ** 2)
    return out


OS1_Y = [0.844, 0.908, 0.932, 0.936, 0.925, 0.908, 0.881, 0.850, 0.818, 0.784, 0.751, 0.718, 0.685, 0.658,
         0.628, 0.603, 0.580, 0.558, 0.538, 0.522, 0.506, 0.490, 0.478, 0.467, 0.457, 0.448, 0.438, 0.431,
         0.424, 0.420, 0.414, 0.411, 0.406]


def osborne1(x):
    return [y - (x[0] + x[1] * math.exp(-10 * i * x[3]) + x[2] * math.exp(-10 * i * x[4]))
            for i, y in enumerate(OS1_Y)]


def biggs_exp6(x):
    out = []
    for i in range(1, 14):
        t = 0.1 * i
        y = math.exp(-t) - 5 * math.exp(-10 * t) + 3 * math.exp(-4 * t)
        out.append(x[2] * math.exp(-t * x[0]) - x[3] * math.exp(-t * x[1]) + x[5] * math.exp(-t * x[4]) - y)
    return out


OS2_Y = [1.366, 1.191, 1.112, 1.013, 0.991, 0.885, 0.831, 0.847, 0.786, 0.725, 0.746, 0.679, 0.608, 0.655,
         0.616, 0.606, 0.602, 0.626, 0.651, 0.724, 0.649, 0.649, 0.694, 0.644, 0.624, 0.661, 0.612, 0.558,
         0.533, 0.495, 0.500, 0.423, 0.395, 0.375, 0.372, 0.391, 0.396, 0.405, 0.428, 0.429, 0.523, 0.562,
         0.607, 0.653, 0.672, 0.708, 0.633, 0.668, 0.645, 0.632, 0.591, 0.559, 0.597, 0.625, 0.739, 0.710,
         0.729, 0.720, 0.636, 0.581, 0.428, 0.292, 0.162, 0.098, 0.054]


def osborne2(x):
    out = []
    for i, y in enumerate(OS2_Y):
        t = i / 10
        out.append(y - (x[0] * math.exp(-t * x[4]) + x[1] * math.exp(-(t - x[8]) ** 2 * x[5])
                        + x[2] * math.exp(-(t - x[9]) ** 2 * x[6]) + x[3] * math.exp(-(t - x[10]) ** 2 * x[7])))
    return out


def watson(x):
    n = len(x)
    out = []
    for i in range(1, 30):
        t = i / 29
        s1 = sum((j - 1) * x[j - 1] * t ** (j - 2) for j in range(2, n + 1))
        s2 = sum(x[j - 1] * t ** (j - 1) for j in range(1, n + 1))
        out.append(s1 - s2 * s2 - 1)
    return out + [x[0], x[1] - x[0] ** 2 - 1]


def extended_rosenbrock(x):
    out = []
    for i in range(0, len(x), 2):
        out += [10 * (x[i + 1] - x[i] ** 2), 1 - x[i]]
    return out


def linear_full_rank(x, m=10):
    s = 2 * sum(x) / m + 1
    return [(x[i] if i < len(x) else 0) - s for i in range(m)]


def linear_rank1(x, m=10):
    s = sum((j + 1) * v for j, v in enumerate(x))
    return [(i + 1) * s - 1 for i in range(m)]


def linear_rank1_zero(x, m=10):
    s = sum((j + 1) * x[j] for j in range(1, len(x) - 1))
    return [-1] + [i * s - 1 for i in range(1, m - 1)] + [-1]


PROBLEMS = {
    "rosenbrock": (rosenbrock, [-1.2, 1]),
    "freudenstein-roth": (freudenstein_roth, [0.5, -2]),
    "powell-badly-scaled": (powell_badly_scaled, [0, 1]),
    "brown-badly-scaled": (brown_badly_scaled, [1, 1]),
    "beale": (beale, [1, 1]),
    "jennrich-sampson": (jennrich_sampson, [0.3, 0.4]),
    "helical-valley": (helical_valley, [-1, 0, 0]),
    "bard": (bard, [1, 1, 1]),
    "gaussian": (gaussian, [0.4, 1, 0]),
    "meyer": (meyer, [0.02, 4000, 250]),
    "box-3d": (box3d, [0, 10, 20]),
    "powell-singular": (powell_singular, [3, -1, 0, 1]),
    "wood": (wood, [-3, -1, -3, -1]),
    "kowalik-osborne": (kowalik_osborne, [0.25, 0.39, 0.415, 0.39]),
    "brown-dennis": (brown_dennis, [25, 5, -5, -1]),
    "osborne-1": (osborne1, [0.5, 1.5, -1, 0.01, 0.02]),
    "biggs-exp6": (biggs_exp6, [1, 2, 1, 1, 1, 1]),
    "osborne-2": (osborne2, [1.3, 0.65, 0.65, 0.7, 0.6, 3, 5, 7, 2, 4.5, 5.5]),
    "watson-6": (watson, [0] * 6),
    "watson-9": (watson, [0] * 9),
    "extended-rosenbrock": (extended_rosenbrock, [-1.2, 1] * 5),
    "linear-full-rank": (linear_full_rank, [1] * 5),
    "linear-rank-1": (linear_rank1, [1] * 5),
    "linear-rank-1-zero": (linear_rank1_zero, [1] * 5),
}

MODELS = {
    "exponential-rise": lambda b, x: b[0] * (1 - np.exp(-b[1] * x)),
    "exponential-decay": lambda b, x: b[0] * np.exp(-b[1] * x) + b[2],
    "gaussian-peak": lambda b, x: b[0] * np.exp(-0.5 * ((x - b[1]) / b[2]) ** 2),
}

# Observation files: model, true parameters, x range, count, noise, start.
OBSERVATIONS = {
    "rise.obs": ("exponential-rise", [240.0, 5.5e-4], (100, 3000), 14, 0.5, [500, 1e-4]),
    "decay.obs": ("exponential-decay", [5.0, 0.8, 1.0], (0, 10), 40, 0.02, [3, 0.3, 0]),
    "peak.obs": ("gaussian-peak", [2.0, 4.0, 0.7], (0, 10), 60, 0.01, [1, 3.5, 1.5]),
}


def write_observations():
    rng = np.random.default_rng(58)
    data = {}
    for name, (model, truth, (x0, x1), count, noise, start) in OBSERVATIONS.items():
        xs = np.round(np.linspace(x0, x1, count), 6)
        ys = np.round(MODELS[model](truth, xs) + rng.normal(0, noise, count), 6)
        with open(name, "w") as f:
            f.write("# %s observations, made by make_fit_table.py\n" % model)
            f.write("model %s\n" % model)
            f.write("start %s\n" % " ".join(repr(float(v)) for v in start))
            for x, y in zip(xs, ys):
                f.write("%r %r\n" % (float(x), float(y)))
        data[name] = (model, xs, ys, start)
    return data


# Bounds files: name -> rows (lower, upper).
BOUNDS = {
    "rosenbrock-upper.bounds": [(-2, 0.5), (-2, 2)],
    "rosenbrock-lower.bounds": [(1.5, 3), (-5, 10)],
    "beale-upper.bounds": [(-5, 2.5), (-5, 5)],
    "box-3d-fixed.bounds": [(0, 20), (0, 20), (1, 1)],
    "powell-singular-lower.bounds": [(0.1, 100), (-100, 100), (-100, 100), (-100, 100)],
    "linear-rank-1.bounds": [(-1, 1)] * 5,
    "peak.bounds": [(0, 10), (0, 3.8), (0.1, 5)],
}

# Cases: (case name, problem or observation file, start factor, bounds file or "-", evaluation limit or 0).
CASES = [(p, p, 1, "-", 0) for p in PROBLEMS] + [
    ("rosenbrock@10", "rosenbrock", 10, "-", 0),
    ("beale@10", "beale", 10, "-", 0),
    ("helical-valley@10", "helical-valley", 10, "-", 0),
    ("wood@10", "wood", 10, "-", 0),
    ("kowalik-osborne@10", "kowalik-osborne", 10, "-", 0),
    ("rise", "rise.obs", 1, "-", 0),
    ("decay", "decay.obs", 1, "-", 0),
    ("peak", "peak.obs", 1, "-", 0),
    ("rosenbrock-upper", "rosenbrock", 1, "rosenbrock-upper.bounds", 0),
    ("rosenbrock-lower", "rosenbrock", 1, "rosenbrock-lower.bounds", 0),
    ("beale-upper", "beale", 1, "beale-upper.bounds", 0),
    ("box-3d-fixed", "box-3d", 1, "box-3d-fixed.bounds", 0),
    ("powell-singular-lower", "powell-singular", 1, "powell-singular-lower.bounds", 0),
    ("linear-rank-1-bounded", "linear-rank-1", 1, "linear-rank-1.bounds", 0),
    ("peak-bounded", "peak.obs", 1, "peak.bounds", 0),
    # Stopped by the evaluation limit long before the optimum.
    ("meyer-limit", "meyer", 1, "-", 40),
    ("osborne-2-limit", "osborne-2", 1, "-", 60),
]


def main():
    obs = write_observations()
    for name, rows in BOUNDS.items():
        with open(name, "w") as f:
            f.write("# lower upper, one parameter a line; made by make_fit_table.py\n")
            for lo, hi in rows:
                f.write("%r %r\n" % (float(lo), float(hi)))
    out = ["# case\tproblem\tstart\tbounds\tlimit\tmethod\tstatus\tnfev\tnorm\tx\tmilliseconds"]
    for case, problem, factor, bounds, limit in CASES:
        if problem in PROBLEMS:
            fun, start = PROBLEMS[problem]
            residuals = lambda x, fun=fun: np.asarray(fun(x), dtype=float)
        else:
            model, xs, ys, start = obs[problem]
            residuals = lambda b, model=model, xs=xs, ys=ys: MODELS[model](b, xs) - ys
        x0 = np.asarray(start, dtype=float) * factor
        n = len(x0)
        kwargs = dict(ftol=1e-15, xtol=1e-15, gtol=1e-15)
        if bounds == "-":
            method = "lm"
            kwargs.update(method="lm", x_scale="jac", max_nfev=limit if limit else 100000)
        else:
            method = "trf"
            lo = np.array([r[0] for r in BOUNDS[bounds]], dtype=float)
            hi = np.array([r[1] for r in BOUNDS[bounds]], dtype=float)
            fixed = lo == hi
            # scipy needs lower < upper: a fixed parameter is left out.
            free = ~fixed
            if fixed.any():
                full = np.clip(x0, lo, hi)
                def reduced(z, full=full, free=free, base=residuals):
                    y = full.copy()
                    y[free] = z
                    return base(y)
                kwargs.update(method="trf", bounds=(lo[free], hi[free]), max_nfev=100000)
                x_start = np.clip(full[free], lo[free] + 1e-12 * (hi[free] - lo[free]), hi[free])
                result_fun = reduced
            else:
                kwargs.update(method="trf", bounds=(lo, hi), max_nfev=100000)
                x_start = np.clip(x0, lo, hi)
                result_fun = residuals
        if method == "lm":
            call = lambda: least_squares(residuals, x0, **kwargs)
        else:
            call = lambda: least_squares(result_fun, x_start, **kwargs)
        res = call()
        runs = 0
        began = time.perf_counter()
        while runs < 5 or time.perf_counter() - began < 0.2:
            call()
            runs += 1
        ms = (time.perf_counter() - began) / runs * 1000
        x = res.x
        if method == "trf" and bounds != "-" and fixed.any():
            x = full.copy()
            x[free] = res.x
        norm = float(np.linalg.norm(res.fun))
        out.append("\t".join([case, problem, repr(float(factor)), bounds, str(limit), method, str(res.status),
                              str(res.nfev), repr(norm), ",".join(repr(float(v)) for v in x), "%.4f" % ms]))
    with open("fit_table.tsv", "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
