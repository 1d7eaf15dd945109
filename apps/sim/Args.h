#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// Command line: `sim COMMAND [--flag value | --switch]...`. Unknown flags are errors, so a typo never
// runs a different match than the one asked for.
class Args {
 public:
  // Parses argv; on failure returns nothing and fills error.
  static std::optional<Args> Parse(int argc, char** argv, const std::map<std::string, bool>& knownFlags,
                                   std::string& error);

  const std::string& Command() const { return command; }
  bool Has(const std::string& flag) const { return values.count(flag) != 0; }
  std::optional<std::string> Get(const std::string& flag) const;
  // Integer and float values within [low, high]; nothing when absent, an error message (naming the
  // range) when malformed or outside it. A value is never cut to fit: 4294967297 is not 1.
  std::optional<long> GetInt(const std::string& flag, long low, long high, std::string& error) const;
  std::optional<double> GetFloat(const std::string& flag, double low, double high, std::string& error) const;

 private:
  std::string command;
  std::map<std::string, std::string> values;
};

}  // namespace sim
