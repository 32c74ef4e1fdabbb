// The window's edit boxes as the program sees them: each gives back exactly
// the bytes put into it, and reading stays cheap because a box keeps its text
// in the program's bytes until the user changes it. GUI thread only.
#pragma once

#include <QElapsedTimer>
#include <QMetaObject>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "text/TextTypes.h"

class QLineEdit;
class QPlainTextEdit;

namespace vantrel {

class QtEditBox {
 public:
  virtual ~QtEditBox() = default;
  TextValue GetText();
  // A text equal to the box's leaves the box as it is.
  void SetText(const TextValue& text);
  // Caret to the end, scrolled into view, text inserted there.
  void AppendText(const TextValue& text);
  // The text from byte `from` on becomes `text`; caret to the end, scrolled
  // into view. Gives the bytes the box then holds from `from` on.
  TextValue ReplaceTextEnd(std::size_t from, const TextValue& text);
  virtual void SetSelectionStart(int offset) = 0;
  // Changes of the text that did not come through the operations above.
  std::uint64_t UserEditCount() const { return userEdits_; }

 protected:
  // What the box holds, in the program's bytes.
  struct Known {
    bool valid = true;  // boxes start empty
    TextValue text;
  };
  virtual TextValue Read() = 0;
  // Replaces the whole text; gives the bytes the box now holds.
  virtual TextValue Write(const TextValue& before, const TextValue& after) = 0;
  // Inserts at the end, caret after it; gives the bytes inserted.
  virtual TextValue Insert(const TextValue& text) = 0;
  // Makes known_.text from byte `from` (at most its size) on `text`, caret
  // after it. This one rewrites the whole text.
  virtual void ReplaceEnd(std::size_t from, const TextValue& text);
  // Runs a change of our own, which does not make the known text stale.
  template <typename Change>
  void Own(Change change) {
    owning_ = true;
    change();
    owning_ = false;
  }
  // Makes known_ hold the box's text, reading it only after a user's edit.
  void Know();
  void Forget() {
    if (!owning_) {
      known_.valid = false;
      ++userEdits_;
    }
  }

  Known known_;
  bool owning_ = false;
  std::uint64_t userEdits_ = 0;
};

// A single-line box: Qt keeps CR, LF and every other character as given.
// Qt lays out a line edit's whole text whenever it changes or the caret
// moves, which takes a second for a few MB, so a long text is shown as its
// beginning (or, after an append, its end) and the rest is kept aside.
// Focusing the box, clicking and typing there leave it so (what the user
// types joins the kept parts); a key that may need the rest (caret keys,
// shortcuts, deleting), selecting all that is shown, a context menu or a
// drop give the box the whole text first.
class QtLineBox final : public QtEditBox {
 public:
  explicit QtLineBox(QLineEdit* edit);
  ~QtLineBox() override;
  void SetSelectionStart(int offset) override;

 private:
  TextValue Read() override;
  TextValue Write(const TextValue& before, const TextValue& after) override;
  TextValue Insert(const TextValue& text) override;
  // The whole text, or a part of it with the rest kept aside.
  void Show(const QString& whole, bool head);
  void ShowWhole();

  QLineEdit* edit_;
  QMetaObject::Connection changed_;
  QMetaObject::Connection selected_;
  std::unique_ptr<QObject> reach_;  // watches for keys, menus and drops
  bool partShown_ = false;
  QString hiddenBefore_;  // while partShown_: the text before and after the shown part
  QString hiddenAfter_;
};

// A multi-line box: lines break at CR LF only (see BoxText.h). Rewriting the
// text changes only the part that differs, and replacing its end looks at
// that end alone, so a long log stays fast.
class QtLogBox final : public QtEditBox {
 public:
  explicit QtLogBox(QPlainTextEdit* edit);
  ~QtLogBox() override;
  void SetSelectionStart(int offset) override;

 private:
  TextValue Read() override;
  TextValue Write(const TextValue& before, const TextValue& after) override;
  TextValue Insert(const TextValue& text) override;
  void ReplaceEnd(std::size_t from, const TextValue& text) override;

  QPlainTextEdit* edit_;
  QMetaObject::Connection changed_;
  QElapsedTimer lastWrite_;
  // The document holds one character per box character of the known text,
  // so that positions can be worked out from the bytes.
  bool aligned_ = true;
};

}  // namespace vantrel
