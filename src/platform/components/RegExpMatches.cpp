#include "platform/components/RegExpMatches.h"

#include <optional>
#include <span>
#include <string_view>

namespace vantrel {

Variant MatchSet::Text(std::size_t match, std::size_t group) const {
  const std::uint32_t* p = Pair(match, group);
  if (p[0] == kNoGroup)
    return Variant();
  return Variant(group == 0 ? subject : groupTexts, p[0], p[1] - p[0]);
}

namespace {

// An index argument that names an existing item, or nothing.
std::optional<std::size_t> ItemIndex(std::span<const Variant> args, std::size_t count) {
  if (args.size() != 1)
    return std::nullopt;
  double n = args[0].ToNumber();
  if (!(n >= 0) || n >= static_cast<double>(count))
    return std::nullopt;
  return static_cast<std::size_t>(n);
}

bool Read(DispatchKind kind, std::span<const Variant> args) {
  return kind == DispatchKind::Call && args.empty();
}

// Lives inside its Match, which keeps the set alive.
class SubMatches : public Dispatch {
 public:
  SubMatches(const MatchSet& set, std::size_t match) : set_(&set), match_(match) {}

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    if (kind != DispatchKind::Call)
      return false;
    if (SameName(name, u"Count") && args.empty()) {
      result = Variant(static_cast<int>(set_->pairs - 1));
      return true;
    }
    if (SameName(name, u"Item") || name.empty()) {
      std::optional<std::size_t> j = ItemIndex(args, set_->pairs - 1);
      if (!j)
        return false;
      result = set_->Text(match_, *j + 1);
      return true;
    }
    return false;
  }

 private:
  const MatchSet* set_;
  std::size_t match_;
};

// A match and its groups in one allocation: reading a group of every match
// then costs one object per match, not two.
class Match : public Dispatch, public std::enable_shared_from_this<Match> {
 public:
  Match(std::shared_ptr<const MatchSet> set, std::size_t match)
      : set_(std::move(set)), match_(match), subMatches_(*set_, match) {}

  // Points the object at another match of its set; for one nobody else holds.
  void MoveTo(std::size_t match) {
    match_ = match;
    subMatches_ = SubMatches(*set_, match);
  }

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    if (!Read(kind, args))
      return false;
    if (SameName(name, u"SubMatches")) {
      result = Variant(std::shared_ptr<Dispatch>(shared_from_this(), &subMatches_));
    } else if (SameName(name, u"Value") || name.empty()) {
      result = set_->Text(match_, 0);
    } else if (SameName(name, u"FirstIndex")) {
      result = Variant(static_cast<int>(set_->Pair(match_, 0)[0]));
    } else if (SameName(name, u"Length")) {
      const std::uint32_t* whole = set_->Pair(match_, 0);
      result = Variant(static_cast<int>(whole[1] - whole[0]));
    } else {
      return false;
    }
    return true;
  }

 private:
  std::shared_ptr<const MatchSet> set_;
  std::size_t match_;
  SubMatches subMatches_;
};

class MatchCollection : public Dispatch {
 public:
  explicit MatchCollection(std::shared_ptr<const MatchSet> set) : set_(std::move(set)) {}

  bool Invoke(std::u16string_view name, DispatchKind kind, std::span<const Variant> args,
              Variant& result) override {
    if (kind != DispatchKind::Call)
      return false;
    if (SameName(name, u"Count") && args.empty()) {
      result = Variant(static_cast<int>(set_->Count()));
      return true;
    }
    if (SameName(name, u"Item") || name.empty()) {
      std::optional<std::size_t> i = ItemIndex(args, set_->Count());
      if (!i)
        return false;
      // The match given last is given again, re-aimed, when its caller has
      // let it go: reading every match one by one allocates nothing.
      if (last_ && last_.use_count() == 1)
        last_->MoveTo(*i);
      else
        last_ = std::make_shared<Match>(set_, *i);
      result = Variant(std::shared_ptr<Dispatch>(last_));
      return true;
    }
    return false;
  }

 private:
  std::shared_ptr<const MatchSet> set_;
  std::shared_ptr<Match> last_;
};

}  // namespace

std::shared_ptr<Dispatch> MakeMatchCollection(std::shared_ptr<const MatchSet> set) {
  return std::make_shared<MatchCollection>(std::move(set));
}

}  // namespace vantrel
