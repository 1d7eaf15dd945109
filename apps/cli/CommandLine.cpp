/*
 * Turns argv into a map from flag to value and reads numbers out of it strictly. Parse checks only
 * the shape of the command line; a number is checked when GetInt or GetFloat asks for it, against
 * the range of the option passed in. Both return nothing for an absent option and for a bad one
 * alike, so the caller tells the two apart by the error string.
 */
#include "apps/cli/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace cli {

std::optional<Args> Args::Parse(int argc, char** argv, int first, std::span<const Flag> known, std::string& error) {
  Args args;
  for (int i = first; i < argc; ++i) {
    const std::string_view flag = argv[i];
    const Flag* found = nullptr;
    for (const Flag& f : known)
      if (f.name == flag) found = &f;
    if (!found) {
      error = "unknown option " + std::string(flag);
      return std::nullopt;
    }
    if (args.values.count(std::string(flag))) {
      error = "option " + std::string(flag) + " is given twice";
      return std::nullopt;
    }
    if (!found->takesValue) {
      // A switch is stored with an empty value, so Has finds it and Get returns an empty string
      // rather than nothing.
      args.values[std::string(flag)] = "";
      continue;
    }
    if (i + 1 >= argc) {
      error = "option " + std::string(flag) + " needs a value";
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like: in "--seed --record" the seed's value is
    // "--record", which GetInt then refuses.
    args.values[std::string(flag)] = argv[++i];
  }
  return args;
}

// The map is sorted, so the flag returned is the first in string order, not in the order typed.
std::optional<std::string> Args::FirstNotIn(std::span<const std::string_view> allowed) const {
  for (const auto& [flag, value] : values) {
    bool ok = false;
    for (std::string_view a : allowed) ok = ok || a == flag;
    if (!ok) return flag;
  }
  return std::nullopt;
}

bool IsPlainInteger(std::string_view text) {
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

bool IsPlainDecimal(std::string_view text) {
  const size_t point = text.find('.');
  if (point == std::string_view::npos) return IsPlainInteger(text);
  const std::string_view fraction = text.substr(point + 1);
  // Digits are needed on both sides of the point: ".5", "-.5" and "5." fail, and so does "1.2.3",
  // whose fraction "2.3" holds a point.
  if (!IsPlainInteger(text.substr(0, point)) || fraction.empty()) return false;
  for (char c : fraction)
    if (c < '0' || c > '9') return false;
  return true;
}

std::optional<std::string> Args::Get(std::string_view flag) const {
  auto it = values.find(flag);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

namespace {

std::string FloatRange(double low, double high) {
  auto text = [](double v) {
    char s[32];
    std::snprintf(s, sizeof s, "%.15g", v);
    return std::string(s);
  };
  return "from " + text(low) + " to " + text(high);
}

}  // namespace

std::optional<int64_t> Args::GetInt(const IntOption& option, std::string& error) const {
  auto text = Get(option.name);
  if (!text) return std::nullopt;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would spoil a
  // good value. On overflow it also returns the nearest limit, which a range reaching that far
  // would accept.
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  if (!IsPlainInteger(*text) || *end != '\0' || errno != 0 || value < option.low || value > option.high) {
    if (error.empty())
      error = "option " + std::string(option.name) + " needs an integer from " + std::to_string(option.low) + " to " +
              std::to_string(option.high) + ", not \"" + *text + "\"";
    return std::nullopt;
  }
  return value;
}

std::optional<double> Args::GetFloat(const FloatOption& option, std::string& error) const {
  auto text = Get(option.name);
  if (!text) return std::nullopt;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text->c_str(), &end);
  // strtod alone would take "1e3", "0x10", "inf" and leading spaces; the plain decimal test
  // refuses them.
  if (!IsPlainDecimal(*text) || *end != '\0' || errno != 0 || !std::isfinite(value) || value < option.low || value > option.high) {
    if (error.empty())
      error = "option " + std::string(option.name) + " needs a number " + FloatRange(option.low, option.high) + ", not \"" +
              *text + "\"";
    return std::nullopt;
  }
  return value;
}

}  // namespace cli
