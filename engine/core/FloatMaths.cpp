// The float functions of the C library that the game and Bullet call and that are not exactly
// rounded by definition: sinf, cosf, sincosf, tanf, asinf, acosf, atan2f and powf. Each C library
// rounds them its own way (glibc on the desktop, musl in the browser build), so the same match drifted
// apart in the last bits between the builds. Defined here, they win over the library's in every
// program that links the engine (Bullet's shared libraries call them too), and give the same bits
// everywhere: the work is done in double with nothing but IEEE additions, multiplications, divisions
// and square roots, then rounded once to float.
//
// No header of the C library comes in here: its declarations of these functions differ between
// libraries, and only the compiler's exact built-ins (sqrt, floor, frexp, ldexp) are used. The file is
// built without the compiler's knowledge of the library functions, which would otherwise fold a pair
// of sinf and cosf back into a call of sincosf.

namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kSixthPi = 5.23598775598298815658e-01;
constexpr double kSqrt3 = 1.73205080756887719318e+00;
constexpr double kTanTwelfthPi = 2.67949192431122695974e-01;
// pi/2 in three parts, the first two with trailing zero bits, so that k * part is exact for the k of
// any argument whose reduction stays accurate (Cody and Waite).
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624871116645580e-21;
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kSqrtHalf = 7.07106781186547572737e-01;

bool IsNan(double x) { return x != x; }
bool IsInf(double x) { return x - x != 0 && !IsNan(x); }
double Abs(double x) { return x < 0 ? -x : x; }
bool SignBit(double x) { return __builtin_signbit(x) != 0; }
double CopySign(double magnitude, double sign) { return SignBit(sign) ? -Abs(magnitude) : Abs(magnitude); }

// sin and cos on [-pi/4, pi/4] (Taylor; the first term left out is below 1e-17).
double SinKernel(double r) {
  static constexpr double c[] = {1.0, -0.16666666666666666, 0.008333333333333333, -0.0001984126984126984,
                                 2.7557319223985893e-06, -2.505210838544172e-08, 1.6059043836821613e-10,
                                 -7.647163731819816e-13, 2.8114572543455206e-15};
  const double r2 = r * r;
  double p = c[8];
  for (int k = 7; k >= 0; --k) p = p * r2 + c[k];
  return p * r;
}

double CosKernel(double r) {
  static constexpr double c[] = {1.0, -0.5, 0.041666666666666664, -0.001388888888888889, 2.48015873015873e-05,
                                 -2.755731922398589e-07, 2.08767569878681e-09, -1.1470745597729725e-11,
                                 4.779477332387385e-14, -1.5619206968586225e-16};
  const double r2 = r * r;
  double p = c[9];
  for (int k = 8; k >= 0; --k) p = p * r2 + c[k];
  return p;
}

// sin and cos of a finite x, by reduction to [-pi/4, pi/4] and the quadrant.
void SinCos(double x, double& s, double& c) {
  const double k = __builtin_floor(x * (2.0 / kPi) + 0.5);
  const double r = ((x - k * kHalfPi1) - k * kHalfPi2) - k * kHalfPi3;
  const double quadrant = k - 4.0 * __builtin_floor(k * 0.25);
  const double sr = SinKernel(r), cr = CosKernel(r);
  if (quadrant == 0) {
    s = sr, c = cr;
  } else if (quadrant == 1) {
    s = cr, c = -sr;
  } else if (quadrant == 2) {
    s = -sr, c = -cr;
  } else {
    s = -cr, c = sr;
  }
}

// atan of t >= 0: reduced to |u| <= tan(pi/12), then its series (terms past u^31 are below 1e-19).
double AtanNonNegative(double t) {
  const bool inverted = t > 1;
  if (inverted) t = 1 / t;
  const bool shifted = t > kTanTwelfthPi;
  if (shifted) t = (t * kSqrt3 - 1) / (t + kSqrt3);
  const double u2 = t * t;
  double p = 1.0 / 31;
  for (int k = 14; k >= 0; --k) p = -p * u2 + 1.0 / (2 * k + 1);
  double a = p * t;
  if (shifted) a += kSixthPi;
  return inverted ? kHalfPi - a : a;
}

// log of a finite x > 0: x = m * 2^e with m near 1, log m = 2 atanh((m - 1) / (m + 1)).
double LogPositive(double x) {
  int e = 0;
  double m = __builtin_frexp(x, &e);
  if (m < kSqrtHalf) {
    m *= 2;
    --e;
  }
  const double s = (m - 1) / (m + 1), s2 = s * s;
  double p = 1.0 / 25;
  for (int k = 11; k >= 0; --k) p = p * s2 + 1.0 / (2 * k + 1);
  return e * kLn2High + (e * kLn2Low + 2 * s * p);
}

// e^z: z = k ln 2 + r with |r| <= ln 2 / 2, then Taylor (the first term left out is below 1e-22).
double Exp(double z) {
  if (IsNan(z)) return z;
  if (z > 710) return __builtin_inf();
  if (z < -746) return 0;
  const double k = __builtin_floor(z * (1.0 / (kLn2High + kLn2Low)) + 0.5);
  const double r = (z - k * kLn2High) - k * kLn2Low;
  static constexpr double c[] = {1.0, 1.0, 0.5, 0.16666666666666666, 0.041666666666666664, 0.008333333333333333,
                                 0.001388888888888889, 0.0001984126984126984, 2.48015873015873e-05,
                                 2.7557319223985893e-06, 2.755731922398589e-07, 2.505210838544172e-08,
                                 2.08767569878681e-09, 1.6059043836821613e-10, 1.1470745597729725e-11,
                                 7.647163731819816e-13, 4.779477332387385e-14};
  double p = c[16];
  for (int k2 = 15; k2 >= 0; --k2) p = p * r + c[k2];
  return __builtin_ldexp(p, static_cast<int>(k));
}

bool IsInteger(double y) { return __builtin_floor(y) == y; }
bool IsOddInteger(double y) { return IsInteger(y) && IsInteger(y * 0.5) == false; }

}  // namespace

extern "C" {

float sinf(float x) {
  if (IsNan(x) || IsInf(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of zero
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(s);
}

float cosf(float x) {
  if (IsNan(x) || IsInf(x)) return x - x;
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(c);
}

void sincosf(float x, float* s, float* c) {
  if (IsNan(x) || IsInf(x)) {
    *s = *c = x - x;
    return;
  }
  double sd, cd;
  SinCos(x, sd, cd);
  *s = x == 0 ? x : static_cast<float>(sd);
  *c = static_cast<float>(cd);
}

float tanf(float x) {
  if (IsNan(x) || IsInf(x)) return x - x;
  if (x == 0) return x;
  double s, c;
  SinCos(x, s, c);
  return static_cast<float>(s / c);
}

float atan2f(float y, float x) {
  if (IsNan(x) || IsNan(y)) return x + y;
  if (y == 0) return x > 0 || (x == 0 && !SignBit(x)) ? y : static_cast<float>(CopySign(kPi, y));
  if (x == 0) return static_cast<float>(CopySign(kHalfPi, y));
  if (IsInf(x)) {
    if (IsInf(y)) return static_cast<float>(CopySign(x > 0 ? kPi / 4 : 3 * kPi / 4, y));
    return static_cast<float>(CopySign(x > 0 ? 0.0 : kPi, y));
  }
  if (IsInf(y)) return static_cast<float>(CopySign(kHalfPi, y));
  double a = AtanNonNegative(Abs(static_cast<double>(y)) / Abs(static_cast<double>(x)));
  if (x < 0) a = kPi - a;
  return static_cast<float>(CopySign(a, y));
}

float asinf(float x) {
  if (IsNan(x)) return x;
  const double ax = Abs(x);
  if (ax > 1) return (x - x) / (x - x);
  if (ax == 1) return static_cast<float>(CopySign(kHalfPi, x));
  if (x == 0) return x;
  return static_cast<float>(CopySign(AtanNonNegative(ax / __builtin_sqrt((1 - ax) * (1 + ax))), x));
}

float acosf(float x) {
  if (IsNan(x)) return x;
  if (Abs(x) > 1) return (x - x) / (x - x);
  if (x == -1) return static_cast<float>(kPi);
  return static_cast<float>(2 * AtanNonNegative(__builtin_sqrt((1.0 - x) / (1.0 + x))));
}

float powf(float xf, float yf) {
  const double x = xf, y = yf;
  if (y == 0 || x == 1) return 1;
  if (IsNan(x) || IsNan(y)) return xf + yf;
  if (x == 0) {
    if (y > 0) return IsOddInteger(y) ? xf : 0.0f;
    return static_cast<float>(IsOddInteger(y) ? CopySign(__builtin_inf(), x) : __builtin_inf());
  }
  if (x == -1 && IsInf(y)) return 1;
  double sign = 1;
  if (x < 0) {
    if (IsInf(x)) return static_cast<float>(y < 0 ? (IsOddInteger(y) ? -0.0 : 0.0) : (IsOddInteger(y) ? x : -x));
    if (!IsInteger(y)) return (xf - xf) / (xf - xf);
    if (IsOddInteger(y)) sign = -1;
  }
  const double ax = Abs(x);
  if (IsInf(ax)) return static_cast<float>(y > 0 ? ax : 0.0);
  if (IsInf(y)) return static_cast<float>((ax > 1) == (y > 0) ? __builtin_inf() : 0.0);
  const double result = sign * Exp(y * LogPositive(ax));
  // Past the largest float is infinity, said outright rather than left to the conversion.
  if (Abs(result) > 3.40282346638528859812e+38) return static_cast<float>(CopySign(__builtin_inf(), result));
  return static_cast<float>(result);
}

}  // extern "C"
