/*
 * Turns argv into a command name and a map from flag to text, then hands the values out as text or
 * as range-checked numbers. Parse checks only that a flag is known and that its value is there;
 * number syntax and range are checked when a getter asks. GetInt and GetFloat give nullopt both
 * for an absent flag and for a bad number, so a caller tells the two apart by whether error was
 * filled.
 */
#include "apps/sim/Args.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace sim {

std::optional<Args> Args::Parse(int argc, char** argv, const std::map<std::string, bool>& knownFlags,
                                std::string& error) {
  Args args;
  if (argc < 2) {
    error = "no command given";
    return std::nullopt;
  }
  args.command = argv[1];
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    auto known = knownFlags.find(flag);
    if (known == knownFlags.end()) {
      error = "unknown option " + flag;
      return std::nullopt;
    }
    const bool takesValue = known->second;
    if (!takesValue) {
      // The empty entry is what makes Has answer true for a switch.
      args.values[flag] = "";
      continue;
    }
    if (i + 1 >= argc) {
      error = "option " + flag + " needs a value";
      return std::nullopt;
    }
    // The next word is taken as it stands, even with a leading dash, so negative numbers get
    // through. A repeated flag keeps its last value.
    args.values[flag] = argv[++i];
  }
  return args;
}

std::optional<std::string> Args::Get(const std::string& flag) const {
  auto it = values.find(flag);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

namespace {

std::string Range(double low, double high) {
  auto text = [](double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.15g", v);
    return std::string(s);
  };
  return "from " + text(low) + " to " + text(high);
}

}  // namespace

std::optional<long> Args::GetInt(const std::string& flag, long low, long high, std::string& error) const {
  auto text = Get(flag);
  if (!text) return std::nullopt;
  // strtol signals overflow through errno but never clears it, so an old value would reject a good
  // number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text->c_str(), &end, 10);
  // An empty text leaves end on the terminator and would otherwise read as 0.
  if (text->empty() || *end != '\0' || errno != 0 || value < low || value > high) {
    // The first message is kept, so several flags can be read in a row and error tested once.
    if (error.empty())
      error = "option " + flag + " needs an integer " + Range(static_cast<double>(low), static_cast<double>(high)) +
              ", not \"" + *text + "\"";
    return std::nullopt;
  }
  return value;
}

std::optional<double> Args::GetFloat(const std::string& flag, double low, double high, std::string& error) const {
  auto text = Get(flag);
  if (!text) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text->c_str(), &end);
  // strtod accepts "nan" and "inf", and NaN passes both range comparisons, hence the separate
  // finite test.
  if (text->empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < low || value > high) {
    if (error.empty()) error = "option " + flag + " needs a number " + Range(low, high) + ", not \"" + *text + "\"";
    return std::nullopt;
  }
  return value;
}

}  // namespace sim
