#pragma once
// XML property lists: the value tree (dict, array, string, integer, real, boolean; date and data are
// kept as their text) and the parser. Used by sprite-sheet lists and by array files.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

/// One property-list value. Dicts keep their keys in document order (a repeated key keeps its first
/// place and its last value).
class PlistValue {
  public:
    enum class Type : uint8_t { String, Integer, Real, Boolean, Date, Data, Array, Dict };

    /// An empty string value.
    PlistValue() = default;
    static PlistValue makeString(std::string s, Type type = Type::String);
    static PlistValue makeInteger(int64_t v);
    static PlistValue makeReal(double v);
    static PlistValue makeBoolean(bool v);
    static PlistValue makeArray();
    static PlistValue makeDict();

    [[nodiscard]] Type type() const { return type_; }
    [[nodiscard]] bool isDict() const { return type_ == Type::Dict; }
    [[nodiscard]] bool isArray() const { return type_ == Type::Array; }
    [[nodiscard]] bool isString() const { return type_ == Type::String; }
    [[nodiscard]] bool isNumber() const { return type_ == Type::Integer || type_ == Type::Real; }

    /// Text of a string, date or data value, the decimal text of a number, "true"/"false" of a
    /// boolean; empty for containers.
    [[nodiscard]] std::string asString() const;
    /// Integer of a number (reals truncate toward zero), of a boolean (0/1) or of a string holding a
    /// decimal integer; empty otherwise.
    [[nodiscard]] std::optional<int64_t> toInteger() const;
    /// Number of a number, a boolean or a string holding a decimal number; empty otherwise.
    [[nodiscard]] std::optional<double> toReal() const;
    /// Boolean of a boolean, a number (non-zero) or the strings "true"/"false"/"1"/"0"; empty otherwise.
    [[nodiscard]] std::optional<bool> toBool() const;

    /// Elements of an array, or values of a dict, in order.
    [[nodiscard]] size_t size() const { return items_.size(); }
    /// Element i of an array or value i of a dict (i < size()).
    [[nodiscard]] const PlistValue& at(size_t i) const { return items_.at(i); }
    /// Key i of a dict (i < size()).
    [[nodiscard]] const std::string& keyAt(size_t i) const { return keys_.at(i); }
    /// Value under key in a dict, or null (also for non-dicts).
    [[nodiscard]] const PlistValue* find(std::string_view key) const;

    /// Appends an element to an array.
    void append(PlistValue v);
    /// Sets a dict entry (replacing the value of an existing key in place).
    void set(std::string key, PlistValue v);

  private:
    Type type_ = Type::String;
    std::string text_;
    int64_t integer_ = 0;
    double real_ = 0.0;
    bool boolean_ = false;
    std::vector<PlistValue> items_;
    std::vector<std::string> keys_;
};

class Plist {
  public:
    /// Deepest nesting of arrays and dicts accepted (deeper documents are malformed).
    static constexpr int kMaxDepth = 128;

    /// Parses a property-list document. Empty, with one log line naming nameForLogs, when malformed.
    [[nodiscard]] static std::optional<PlistValue> parseString(std::string_view text,
                                                               const std::string& nameForLogs);
    /// Reads and parses an asset file found through FileUtils; missing or malformed files give
    /// empty and one log line naming the file.
    [[nodiscard]] static std::optional<PlistValue> parseFile(const std::string& file);
};

/// Loads an array file: a property list whose root is an array of strings (numbers are taken as their
/// decimal text). Empty, with one log line naming the file, when it is missing, malformed or not such
/// an array.
[[nodiscard]] std::optional<std::vector<std::string>> loadStringArray(const std::string& file);
/// The same, from the text of an array file; nameForLogs names it in the one log line of a failure.
[[nodiscard]] std::optional<std::vector<std::string>> parseStringArray(std::string_view text,
                                                                       const std::string& nameForLogs);

}  // namespace eng
