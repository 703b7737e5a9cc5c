#!/usr/bin/env python3
"""Reference values of the pure-slip Magic Formula for the tyre-model import's tests.

Written from the published MF-Tyre 5.2 and 6.1 pure-slip equations (lateral force Fy0, aligning torque
Mz0 as pneumatic trail times lateral force plus residual torque, and the peak friction forces Dx and Dy),
with the import's own rules where it departs from the published statements:
  - pi is 3.141592654, in the degrees-to-radians conversion and in the 2/pi of Et;
  - no clipping of Ey or Et to 1; no guard against a division by zero;
  - Dt divides by the unscaled Fz0 and takes the signed camber gamma_z in every version;
  - the qBz4 and qBz5 camber terms of Bt are used in every version;
  - in the 6.x versions the trail multiplies the lateral force at zero camber;
  - dpi is (Pi - Pi0) / Pi0 only in 6.1 with Pi0 != 0, else 0;
  - the sign factors: ISO/TYDEX negates the slip angle on the way in and the lateral force on the way
    out; SAE negates the normal load on the way in and the aligning torque on the way out.
Coefficients a version lacks take their neutral values (pKy4 = 2, camber scaling factors 1, others 0).

Writes mf_reference.txt beside itself (or to the path given): for each case a line
"case NAME VERSION CONVENTION", its coefficients "coef NAME VALUE" and its points
"point LOAD CAMBER SLIP FY MZ SF", where a value that cannot be evaluated is "error".
"""
import math
import os
import sys

PI = 3.141592654
FIXED = {"pKy4": 2.0, "Lgax": 1.0, "Lgay": 1.0, "Lgaz": 1.0, "LKyC": 1.0, "LKzC": 1.0}

# What each version offers beyond the coefficients common to all four.
OFFERED_ONLY = {
    0: set(),
    1: {"pDx3", "Lgax"},
    2: {"pDx3", "pEy5", "pKy4", "pKy5", "pKy6", "pKy7", "qDz10", "qDz11", "LKyC", "LKzC"},
    3: {"pDx3", "pEy5", "pKy4", "pKy5", "pKy6", "pKy7", "qDz10", "qDz11", "LKyC", "LKzC", "Pi0", "Pi",
        "ppy1", "ppy2", "ppy3", "ppy4", "ppy5", "ppx1", "ppx2", "ppx3", "ppx4", "ppz1", "ppz2"},
}
NOT_IN_6X = {"Lgax", "Lgay", "Lgaz"}
VERSION_ONLY = set().union(*OFFERED_ONLY.values()) | {"Lgay", "Lgaz"}


def offered(version, name):
    if name in ("Lgay", "Lgaz"):
        return version < 2
    if name in VERSION_ONLY:
        return name in OFFERED_ONLY[version]
    return True


def effective(version, coefs):
    """The coefficients as the version sees them."""
    out = {}
    for name, value in coefs.items():
        out[name] = value if offered(version, name) else FIXED.get(name, 0.0)
    for name in ("pKy4", "Lgax", "Lgay", "Lgaz", "LKyC", "LKzC"):
        if name not in out or not offered(version, name):
            out[name] = FIXED[name]
    return out


def finite(x):
    if not math.isfinite(x):
        raise OverflowError("not finite")
    return x


def sgn(x):
    return 1.0 if x > 0 else (-1.0 if x < 0 else 0.0)


def rad(deg):
    return deg * PI / 180.0


class Tyre:
    def __init__(self, version, convention, coefs):
        self.v = version
        self.p = effective(version, coefs)
        self.fz0s = self.p["LFz0"] * self.p["Fz0"]
        if convention == "ISO":
            self.s_fz, self.s_a, self.s_fy, self.s_mz = 1.0, -1.0, -1.0, 1.0
        else:
            self.s_fz, self.s_a, self.s_fy, self.s_mz = -1.0, 1.0, 1.0, -1.0

    def basics(self, load, camber):
        p = self.p
        fz = load * self.s_fz
        dfz = (fz - self.fz0s) / self.fz0s
        dpi = (p["Pi"] - p["Pi0"]) / p["Pi0"] if self.v == 3 and p["Pi0"] != 0 else 0.0
        return fz, dfz, dpi, rad(camber)

    def mu_y(self, dfz, dpi, gy):
        p = self.p
        return (p["pDy1"] + p["pDy2"] * dfz) * (1 - p["pDy3"] * gy * gy) * \
            (1 + p["ppy3"] * dpi + p["ppy4"] * dpi * dpi) * p["Lmuy"]

    def lateral(self, load, camber, alpha):
        """Fy0 without the output sign, and the quantities the aligning torque needs."""
        p = self.p
        fz, dfz, dpi, g = self.basics(load, camber)
        gy = g * p["Lgay"]
        cy = p["pCy1"] * p["LCy"]
        dy = self.mu_y(dfz, dpi, gy) * fz
        kya = p["pKy1"] * self.fz0s * (1 + p["ppy1"] * dpi) * (1 - p["pKy3"] * abs(gy)) * \
            math.sin(p["pKy4"] * math.atan(fz / ((p["pKy2"] + p["pKy5"] * gy * gy) * (1 + p["ppy2"] * dpi) * self.fz0s))) * \
            p["LKy"]
        by = kya / (cy * dy)
        if self.v < 2:
            shy = (p["pHy1"] + p["pHy2"] * dfz) * p["LHy"] + p["pHy3"] * gy
            svy = fz * ((p["pVy1"] + p["pVy2"] * dfz) * p["LVy"] + (p["pVy3"] + p["pVy4"] * dfz) * gy) * p["Lmuy"]
        else:
            svyg = fz * (p["pVy3"] + p["pVy4"] * dfz) * gy * p["LKyC"] * p["Lmuy"]
            svy = fz * (p["pVy1"] + p["pVy2"] * dfz) * p["LVy"] * p["Lmuy"] + svyg
            kyg0 = fz * (p["pKy6"] + p["pKy7"] * dfz) * (1 + p["ppy5"] * dpi) * p["LKyC"]
            shy = (p["pHy1"] + p["pHy2"] * dfz) * p["LHy"] + (kyg0 * gy - svyg) / kya
        ay = alpha + shy
        ey = (p["pEy1"] + p["pEy2"] * dfz) * (1 + p["pEy5"] * gy * gy - (p["pEy3"] + p["pEy4"] * gy) * sgn(ay)) * p["LEy"]
        x = by * ay
        fy0 = dy * math.sin(cy * math.atan(x - ey * (x - math.atan(x)))) + svy
        return finite(fy0), dict(cy=cy, by=by, kya=kya, shy=shy, svy=svy, fz=fz, dfz=dfz, dpi=dpi, g=g)

    def fy(self, load, camber, slip):
        alpha = rad(slip * self.s_a)
        return finite(self.lateral(load, camber, alpha)[0] * self.s_fy)

    def mz(self, load, camber, slip):
        p = self.p
        alpha = rad(slip * self.s_a)
        fy0, q = self.lateral(load, camber, alpha)
        fz, dfz, dpi = q["fz"], q["dfz"], q["dpi"]
        gz = q["g"] * p["Lgaz"]
        sht = p["qHz1"] + p["qHz2"] * dfz + (p["qHz3"] + p["qHz4"] * dfz) * gz
        at = alpha + sht
        bt = (p["qBz1"] + p["qBz2"] * dfz + p["qBz3"] * dfz * dfz) * (1 + p["qBz4"] * gz + p["qBz5"] * abs(gz)) * \
            p["LKy"] / p["Lmuy"]
        ct = p["qCz1"]
        dt = fz * (p["qDz1"] + p["qDz2"] * dfz) * (1 - p["ppz1"] * dpi) * (1 + p["qDz3"] * gz + p["qDz4"] * gz * gz) * \
            (p["R0"] / p["Fz0"]) * p["Lt"]
        et = (p["qEz1"] + p["qEz2"] * dfz + p["qEz3"] * dfz * dfz) * (1 + (p["qEz4"] + p["qEz5"] * gz) * (2 / PI) * math.atan(bt * ct * at))
        x = bt * at
        t = dt * math.cos(ct * math.atan(x - et * (x - math.atan(x)))) * math.cos(alpha)
        br = p["qBz9"] * p["LKy"] / p["Lmuy"] + p["qBz10"] * q["by"] * q["cy"]
        dr = fz * p["R0"] * p["Lmuy"] * ((p["qDz6"] + p["qDz7"] * dfz) * p["LMr"] +
                                       (p["qDz8"] + p["qDz9"] * dfz) * (1 + p["ppz2"] * dpi) * gz * p["LKzC"] +
                                       (p["qDz10"] + p["qDz11"] * dfz) * gz * abs(gz) * p["LKzC"])
        shf = q["shy"] + q["svy"] / q["kya"]
        ar = alpha + shf
        mzr = dr * math.cos(math.atan(br * ar)) * math.cos(alpha)
        fy_trail = fy0 if self.v < 2 else self.lateral(load, 0.0, alpha)[0]
        return finite((-t * fy_trail + mzr) * self.s_mz)

    def shape(self, load, camber):
        p = self.p
        fz, dfz, dpi, g = self.basics(load, camber)
        gx = g * p["Lgax"]
        mux = (p["pDx1"] + p["pDx2"] * dfz) * (1 - p["pDx3"] * gx * gx) * (1 + p["ppx3"] * dpi + p["ppx4"] * dpi * dpi) * p["Lmux"]
        dx = mux * fz
        dy = self.mu_y(dfz, dpi, g * p["Lgay"]) * fz
        if dy == 0:
            return 0.0
        return finite(abs(dx / dy))


def evaluate(f, *args):
    try:
        return repr(float(f(*args)))
    except (ZeroDivisionError, OverflowError, ValueError):
        return "error"


# A made-up but plausible passenger-car set, every coefficient non-zero where the model allows.
BASE = dict(
    R0=0.3135, Fz0=4000.0, Pi0=220000.0, Pi=220000.0,
    LFz0=1.0, LCx=1.0, Lmux=1.0, LEx=1.0, LKx=1.0, LHx=1.0, LVx=1.0, Lgax=1.0, LCy=1.0, Lmuy=1.0, LEy=1.0, LKy=1.0,
    LKyC=1.0, LKzC=1.0, LHy=1.0, LVy=1.0, Lgay=1.0, Lt=1.0, LMr=1.0, Lgaz=1.0,
    pCy1=1.3507, pDy1=1.0489, pDy2=-0.18033, pDy3=-2.8821, pEy1=-0.0074722, pEy2=-0.0063208, pEy3=-9.9935,
    pEy4=-760.14, pEy5=0.0, pKy1=-21.92, pKy2=2.0012, pKy3=-0.024778, pKy4=2.0, pKy5=0.0, pKy6=-0.9, pKy7=-0.2,
    pHy1=0.0026747, pHy2=8.9094e-05, pHy3=0.031415, pVy1=0.037318, pVy2=-0.010049, pVy3=-0.32931, pVy4=-0.69553,
    ppy1=-0.6255, ppy2=-0.06523, ppy3=-0.16666, ppy4=0.2811, ppy5=0.0,
    pCx1=1.579, pDx1=1.0422, pDx2=-0.08285, pDx3=0.1, pEx1=0.11113, pEx2=0.3143, pEx3=0.0, pEx4=0.001719,
    pKx1=21.687, pKx2=13.728, pKx3=-0.4098, pHx1=2.1615e-04, pHx2=0.0011598, pVx1=2.0283e-05, pVx2=1.0568e-04,
    ppx1=-0.3485, ppx2=0.37824, ppx3=-0.09603, ppx4=0.06518,
    qBz1=10.904, qBz2=-1.8412, qBz3=-0.52041, qBz4=0.039211, qBz5=0.41511, qBz9=8.9846, qBz10=0.0, qCz1=1.2136,
    qDz1=0.093509, qDz2=-0.009218, qDz3=-0.057061, qDz4=0.73954, qDz6=-0.0067783, qDz7=0.0052254, qDz8=-0.18175,
    qDz9=0.029952, qDz10=0.0, qDz11=0.0, qEz1=-1.5697, qEz2=0.33394, qEz3=0.0, qEz4=0.26711, qEz5=-3.594,
    qHz1=0.0047326, qHz2=0.0026687, qHz3=0.11998, qHz4=0.059083, ppz1=-0.4408, ppz2=0.0,
)

# MF-Tyre 5.2 (PAC2002) property file mf_185_80R14.tir of Project Chrono (data/vehicle/VW_microbus/json/),
# BSD-3-Clause, Copyright (c) 2013, Chrono Development Team; the licence is in data/chrono-LICENSE beside this
# script. Mapped by name: FNOMIN Fz0, UNLOADED_RADIUS R0, LFZO LFz0, LTR Lt, LRES LMr.
CHRONO_185_80R14 = dict(
    R0=0.376, Fz0=3800.0,
    LFz0=1.0, LCx=1.0, Lmux=1.0, LEx=1.0, LKx=1.0, LHx=1.0, LVx=1.0, Lgax=1.0, LCy=1.0, Lmuy=1.0, LEy=1.0, LKy=1.0,
    LHy=1.0, LVy=1.0, Lgay=1.0, Lt=1.0, LMr=1.0, Lgaz=1.0,
    pCx1=1.5587, pDx1=1.09, pDx2=-0.079328, pDx3=9.9376e-006, pEx1=0.27403, pEx2=0.10232, pEx3=0.074903,
    pEx4=-0.00026944, pKx1=19.733, pKx2=0.093405, pKx3=0.12433, pHx1=-0.001779, pHx2=0.00021808,
    pVx1=-9.9052e-006, pVx2=-2.8568e-005,
    pCy1=1.4675, pDy1=0.94002, pDy2=-0.17669, pDy3=-0.69602, pEy1=0.0040023, pEy2=0.00085719, pEy3=41.465,
    pEy4=665.25, pKy1=-12.536, pKy2=1.3856, pKy3=-0.93342, pHy1=0.0024749, pHy2=0.0037538, pHy3=0.037561,
    pVy1=0.031255, pVy2=-0.0017359, pVy3=-0.38166, pVy4=-0.033117,
    qBz1=9.2824, qBz2=-2.6095, qBz3=-0.86548, qBz4=-0.16332, qBz5=-0.35511, qBz9=13.946, qBz10=0.0,
    qCz1=1.1119, qDz1=0.14332, qDz2=-0.0062385, qDz3=-0.43424, qDz4=-8.1598, qDz6=-0.0073867, qDz7=0.0016767,
    qDz8=-0.17212, qDz9=-0.033444, qEz1=-2.9203, qEz2=-0.91079, qEz3=0.0, qEz4=0.32935, qEz5=-1.9083,
    qHz1=0.0019422, qHz2=0.0034645, qHz3=0.14727, qHz4=-0.035133,
)

ALL_NAMES = list(BASE.keys())

POINTS = [  # load N, camber deg, slip deg
    (4000.0, 0.0, 0.0), (4000.0, 0.0, 4.0), (2500.0, 0.0, -7.5), (6000.0, 0.0, 12.0),
    (3000.0, 2.5, 3.0), (5000.0, -3.0, -6.0), (4000.0, 4.0, 15.0), (1500.0, 1.0, 0.5),
]


def with_(base, **changes):
    out = dict(base)
    out.update(changes)
    return out


def cases():
    for v in range(4):
        for conv in ("ISO", "SAE"):
            yield "base_v%d_%s" % (v, conv), v, conv, BASE, POINTS
    scaled = with_(BASE, LFz0=1.15, Lmuy=0.93, LKy=1.1, Lgay=0.8, Lgaz=1.2, Lgax=0.9, LKyC=0.7, LKzC=1.3, Lt=0.95,
                   LMr=1.05, LCy=1.02, LEy=0.9, LHy=1.1, LVy=0.8, Lmux=1.04)
    for v in range(4):
        yield "scaled_v%d_ISO" % v, v, "ISO", scaled, POINTS
    # alpha_y exactly 0: no shifts, zero camber and zero slip; the lateral force is exactly 0.
    noshift = with_(BASE, pHy1=0.0, pHy2=0.0, pVy1=0.0, pVy2=0.0)
    for v in range(4):
        yield "alphay0_v%d_ISO" % v, v, "ISO", noshift, [(4000.0, 0.0, 0.0), (3200.0, 0.0, 0.0), (3200.0, 0.0, 2.0)]
    pressure = with_(BASE, Pi=250000.0, ppy5=0.12, ppz2=-0.2)
    for conv in ("ISO", "SAE"):
        yield "pressure_v3_%s" % conv, 3, conv, pressure, POINTS
        yield "pressure_v2_%s" % conv, 2, conv, pressure, POINTS  # no pressure effect in 6.0
    # 6.1 with Pi0 = 0: dpi is 0.
    yield "nopi0_v3_ISO", 3, "ISO", with_(pressure, Pi0=0.0), POINTS[:3]
    # Dy = 0 (pDy1 = pDy2 = 0): the shape factor is 0 and By divides by zero.
    for v in (1, 3):
        yield "dy0_v%d_ISO" % v, v, "ISO", with_(BASE, pDy1=0.0, pDy2=0.0), POINTS[:3]
    # pCy1 = 0: By divides by zero in every evaluation but the shape factor.
    for v in (0, 2):
        yield "cy0_v%d_SAE" % v, v, "SAE", with_(BASE, pCy1=0.0), POINTS[:3]
    # pKy2 = 0: the atan argument divides by zero.
    yield "ky20_v1_ISO", 1, "ISO", with_(BASE, pKy2=0.0), POINTS[:2]
    chrono = dict((n, CHRONO_185_80R14.get(n, 0.0)) for n in ALL_NAMES)
    chrono["pKy4"] = 2.0
    for conv in ("ISO", "SAE"):
        yield "chrono_185_80R14_v1_%s" % conv, 1, conv, chrono, POINTS


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                              "data", "mf_reference.txt")
    lines = []
    for name, v, conv, coefs, points in cases():
        lines.append("case %s %d %s" % (name, v, conv))
        for n in ALL_NAMES:
            lines.append("coef %s %r" % (n, float(coefs.get(n, 0.0))))
        tyre = Tyre(v, conv, coefs)
        for load, camber, slip in points:
            lines.append("point %r %r %r %s %s %s" % (load, camber, slip, evaluate(tyre.fy, load, camber, slip),
                                                      evaluate(tyre.mz, load, camber, slip),
                                                      evaluate(tyre.shape, load, camber)))
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
