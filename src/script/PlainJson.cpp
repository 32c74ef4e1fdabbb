#include "script/PlainJson.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/ByteRules.h"

namespace vantrel {

namespace {

bool IsJsonSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Bytes of the character at `at`: a lead byte takes a trail byte with it, as
// the code page reads it; any other byte, a lone lead byte included, is one
// character. Bytes below 0x80 are always themselves, so the structure the
// checks below see is the one the engine sees.
std::size_t CharacterSize(std::string_view text, std::size_t at) {
  const auto c = static_cast<unsigned char>(text[at]);
  if (IsGbkLeadByte(c) && at + 1 < text.size() &&
      IsGbkTrailByte(static_cast<unsigned char>(text[at + 1])))
    return 2;
  return 1;
}

// A strict JSON reader that only says whether a value is well formed.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  void SkipSpace() {
    while (at_ < text_.size() && IsJsonSpace(text_[at_])) ++at_;
  }
  bool AtEnd() const { return at_ == text_.size(); }
  bool Peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool Take(char c) {
    if (!Peek(c))
      return false;
    ++at_;
    return true;
  }

  // One value; `noProto` refuses a member named "__proto__".
  bool Value(bool noProto) {
    // Nesting without recursion.
    for (;;) {
      SkipSpace();
      if (Take('{')) {
        Open('{');
        SkipSpace();
        if (!Take('}')) {
          if (!Member(noProto))
            return false;
          continue;
        }
        open_.pop_back();
      } else if (Take('[')) {
        Open('[');
        SkipSpace();
        if (!Take(']'))
          continue;
        open_.pop_back();
      } else if (!Scalar()) {
        return false;
      }
      // A value ended: close what ends with it, then expect the next one.
      for (;;) {
        if (open_.empty())
          return true;
        SkipSpace();
        if (Take(',')) {
          SkipSpace();
          if (open_.back() == '{' && !Member(noProto))
            return false;
          break;
        }
        if (!Take(open_.back() == '{' ? '}' : ']'))
          return false;
        open_.pop_back();
      }
    }
  }

  // The deepest nesting of lists met, an empty one counted as JSON.parse
  // counts it.
  std::size_t MostOpen() const { return mostOpen_; }

 private:
  // A member's name and its colon.
  bool Member(bool noProto) {
    const std::size_t start = at_;
    if (!String())
      return false;
    if (noProto && text_.substr(start, at_ - start) == "\"__proto__\"")
      return false;
    SkipSpace();
    if (!Take(':'))
      return false;
    return true;
  }

  bool Scalar() {
    if (Peek('"'))
      return String();
    for (std::string_view word : {"true", "false", "null"}) {
      if (text_.substr(at_, word.size()) == word) {
        at_ += word.size();
        return true;
      }
    }
    return Number();
  }

  bool String() {
    if (!Take('"'))
      return false;
    while (at_ < text_.size()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        ++at_;
        return true;
      }
      if (c < 0x20)
        return false;
      if (c == '\\') {
        if (!Escape())
          return false;
        continue;
      }
      const std::size_t size = CharacterSize(text_, at_);
      // A lone lead byte would join with a backslash written after it.
      if (size == 1 && IsGbkLeadByte(c))
        return false;
      at_ += size;
    }
    return false;
  }

  bool Escape() {
    ++at_;
    if (at_ >= text_.size())
      return false;
    const char c = text_[at_++];
    if (c == 'u') {
      for (int i = 0; i < 4; ++i, ++at_) {
        if (at_ >= text_.size() || !IsHex(text_[at_]))
          return false;
      }
      return true;
    }
    return std::string_view("\"\\/bfnrt").find(c) != std::string_view::npos;
  }

  // JSON.parse refuses a number beyond the range of a double, which a
  // literal takes as 0 or Infinity: only numbers far inside it are plain.
  bool Number() {
    const std::size_t start = at_;
    Take('-');
    if (Take('0')) {
      // A leading zero stands alone: "01" would be an octal literal in script.
    } else if (at_ < text_.size() && IsDigit(text_[at_])) {
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    } else {
      return false;
    }
    if (Take('.') && !Digits())
      return false;
    if (Take('e') || Take('E')) {
      if (!Take('+'))
        Take('-');
      const std::size_t exponent = at_;
      if (!Digits() || at_ - exponent > kMaxExponentDigits)
        return false;
    }
    return at_ - start <= kMaxNumberLength;
  }

  // Within these, a number's magnitude stays between 1e-200 and 1e200.
  static constexpr std::size_t kMaxExponentDigits = 2;
  static constexpr std::size_t kMaxNumberLength = 100;

  bool Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    return at_ > start;
  }

  void Open(char kind) {
    open_.push_back(kind);
    mostOpen_ = std::max(mostOpen_, open_.size());
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<char> open_;  // '{' or '[' of each list open here
  std::size_t mostOpen_ = 0;
};

bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
}

bool IsNamePart(char c) {
  return IsNameStart(c) || IsDigit(c);
}

// Words that make "word(...)" something other than a call of a name.
bool IsReservedWord(std::string_view name) {
  static constexpr std::array<std::string_view, 46> kWords = {
      "await",    "break",   "case",       "catch",     "class",    "const",  "continue",
      "debugger", "default", "delete",     "do",        "else",     "enum",   "export",
      "extends",  "false",   "finally",    "for",       "function", "if",     "implements",
      "import",   "in",      "instanceof", "interface", "let",      "new",    "null",
      "package",  "private", "protected",  "public",    "return",   "static", "super",
      "switch",   "this",    "throw",      "true",      "try",      "typeof", "var",
      "void",     "while",   "with",       "yield"};
  return std::find(kWords.begin(), kWords.end(), name) != kWords.end();
}

}  // namespace

bool IsPlainJsonContainer(std::string_view text) {
  Reader reader(text);
  reader.SkipSpace();
  if (!reader.Peek('{') && !reader.Peek('['))
    return false;
  if (!reader.Value(true))
    return false;
  reader.SkipSpace();
  // JSON.parse refuses a nesting that a script literal still takes: deeper
  // texts are left to the script, so both ways give one result.
  return reader.AtEnd() && reader.MostOpen() <= kJsonParseMaxDepth;
}

std::string_view JsonCallee(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  const std::size_t start = at;
  if (at >= text.size() || !IsNameStart(text[at]))
    return {};
  while (at < text.size() && IsNamePart(text[at])) ++at;
  const std::string_view name = text.substr(start, at - start);
  if (IsReservedWord(name))
    return {};
  while (at < text.size() && IsJsonSpace(text[at])) ++at;
  if (at >= text.size() || text[at] != '(')
    return {};
  Reader reader(text.substr(at + 1));
  if (!reader.Value(false))
    return {};
  reader.SkipSpace();
  if (!reader.Take(')'))
    return {};
  reader.SkipSpace();
  return reader.AtEnd() ? name : std::string_view();
}

TextValue ScriptStringLiteral(std::string_view text) {
  TextValue literal;
  literal.reserve(text.size() + text.size() / 8 + 2);
  literal += '\'';
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t size = CharacterSize(text, at);
    if (size == 2) {
      literal.append(text, at, 2);
    } else {
      switch (text[at]) {
        case '\'':
          literal += "\\'";
          break;
        case '\\':
          literal += "\\\\";
          break;
        case '\n':
          literal += "\\n";
          break;
        case '\r':
          literal += "\\r";
          break;
        default:
          literal += text[at];
      }
    }
    at += size;
  }
  literal += '\'';
  return literal;
}

}  // namespace vantrel
