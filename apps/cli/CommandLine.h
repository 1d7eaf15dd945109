#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <map>

namespace cli {

// An option of a command line: a flag alone (a switch) or a flag with the value after it.
struct Flag {
  std::string_view name;
  bool takesValue = true;
};

// A whole number option and the range its value must lie in.
struct IntOption {
  std::string_view name;
  int64_t low = 0;
  int64_t high = 0;
};

// A number option and the range its value must lie in.
struct FloatOption {
  std::string_view name;
  double low = 0;
  double high = 0;
};

// Numbers on a command line are written in plain decimal: an optional minus, digits, and for a
// decimal number an optional fraction ("0.5", "12"); no sign "+", no spaces, no hex, no exponent.
bool IsPlainInteger(std::string_view text);
bool IsPlainDecimal(std::string_view text);

// A parsed command line: the flags given and their values. Unknown flags are errors, so a typo never
// runs a different match than the one asked for.
class Args {
 public:
  // Parses argv[first..argc) against the known flags; on failure (an unknown flag, one given twice, a
  // value missing) returns nothing and fills error.
  static std::optional<Args> Parse(int argc, char** argv, int first, std::span<const Flag> known, std::string& error);

  // The first flag given that is not among allowed, if any.
  std::optional<std::string> FirstNotIn(std::span<const std::string_view> allowed) const;
  bool Has(std::string_view flag) const { return values.count(std::string(flag)) != 0; }
  std::optional<std::string> Get(std::string_view flag) const;
  // Values within the option's range; nothing when absent, an error message (naming the range) when
  // malformed or outside it. A value is never cut to fit: 4294967297 is not 1. The first error stays.
  std::optional<int64_t> GetInt(const IntOption& option, std::string& error) const;
  std::optional<double> GetFloat(const FloatOption& option, std::string& error) const;

 private:
  std::map<std::string, std::string, std::less<>> values;
};

}  // namespace cli
