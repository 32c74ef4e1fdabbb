#include "platform/components/ScriptHostProtocol.h"

#include <cstdint>
#include <cstring>

namespace vantrel {

namespace {

enum class Tag : char {
  Failed = 'F',
  Empty = 'E',
  Null = 'N',
  Bool = 'B',
  Double = 'D',
  Text = 'T'
};

template <typename T>
void Append(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <typename T>
bool Take(std::string_view& in, T& value) {
  if (in.size() < sizeof value)
    return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

void AppendText(std::string& out, std::u16string_view text) {
  out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t));
}

bool TakeText(std::string_view in, std::u16string& text) {
  if (in.size() % sizeof(char16_t) != 0)
    return false;
  text.resize(in.size() / sizeof(char16_t));
  std::memcpy(text.data(), in.data(), in.size());
  return true;
}

}  // namespace

std::string EncodeScriptRequest(const ScriptRequest& request) {
  std::string out;
  out.reserve(8 + request.code.size() * sizeof(char16_t));
  out.push_back(request.wantValue ? 'E' : 'A');
  Append(out, static_cast<std::int32_t>(request.budgetMs));
  AppendText(out, request.code);
  return out;
}

bool DecodeScriptRequest(std::string_view bytes, ScriptRequest& request) {
  char kind = 0;
  std::int32_t budget = 0;
  if (!Take(bytes, kind) || (kind != 'E' && kind != 'A') || !Take(bytes, budget))
    return false;
  request.wantValue = kind == 'E';
  request.budgetMs = budget;
  return TakeText(bytes, request.code);
}

std::string EncodeScriptReply(bool ok, const Variant& value) {
  std::string out;
  if (!ok) {
    out.push_back(static_cast<char>(Tag::Failed));
    return out;
  }
  switch (value.GetType()) {
    case Variant::Type::Null:
      out.push_back(static_cast<char>(Tag::Null));
      break;
    case Variant::Type::Bool:
      out.push_back(static_cast<char>(Tag::Bool));
      out.push_back(value.ToBool() ? 1 : 0);
      break;
    case Variant::Type::Int:
    case Variant::Type::Double:
      out.push_back(static_cast<char>(Tag::Double));
      Append(out, value.ToNumber());
      break;
    case Variant::Type::String:
      out.push_back(static_cast<char>(Tag::Text));
      AppendText(out, *value.SharedWide());
      break;
    default:
      out.push_back(static_cast<char>(Tag::Empty));
      break;
  }
  return out;
}

bool DecodeScriptReply(std::string_view bytes, bool& ok, Variant& value) {
  char tag = 0;
  if (!Take(bytes, tag))
    return false;
  ok = tag != static_cast<char>(Tag::Failed);
  value = Variant();
  switch (static_cast<Tag>(tag)) {
    case Tag::Failed:
    case Tag::Empty:
      return bytes.empty();
    case Tag::Null:
      value = Variant::MakeNull();
      return bytes.empty();
    case Tag::Bool: {
      char flag = 0;
      if (!Take(bytes, flag) || !bytes.empty())
        return false;
      value = Variant(flag != 0);
      return true;
    }
    case Tag::Double: {
      double number = 0;
      if (!Take(bytes, number) || !bytes.empty())
        return false;
      value = Variant(number);
      return true;
    }
    case Tag::Text: {
      std::u16string text;
      if (!TakeText(bytes, text))
        return false;
      value = Variant(std::move(text));
      return true;
    }
  }
  return false;
}

int ServeScriptRequests(ScriptChannel channel, std::uint32_t maxRequestBytes,
                        const ScriptRunner& run) {
  std::string frame;
  if (!WriteScriptFrame(channel, frame, ScriptDeadline::max()))
    return 1;
  while (ReadScriptFrame(channel, frame, ScriptDeadline::max(), maxRequestBytes)) {
    ScriptRequest request;
    if (!DecodeScriptRequest(frame, request))
      return 1;
    frame = {};
    Variant result;
    bool ok = run(request, result);
    if (!WriteScriptFrame(channel, EncodeScriptReply(ok, result), ScriptDeadline::max()))
      return 1;
  }
  return 0;
}

}  // namespace vantrel
