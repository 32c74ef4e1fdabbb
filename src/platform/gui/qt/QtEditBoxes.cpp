#include "platform/gui/qt/QtEditBoxes.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

#include "platform/gui/qt/BoxText.h"

namespace vantrel {

namespace {

// A text that is not well-formed comes back as the box converted it.
TextValue HeldBytes(const TextValue& text, TextValue (*readBack)(const QString&),
                    const QString& shown) {
  return IsWellFormedGbk(text) ? text : readBack(shown);
}

// Programs' changes cannot be undone by the user, as on the platform.
template <typename Change>
void WithoutUndo(QTextDocument& document, Change change) {
  document.setUndoRedoEnabled(false);
  change();
  document.setUndoRedoEnabled(true);
}

// Characters a line box shows of a longer text: far more than its width holds.
constexpr qsizetype kShownPart = 512;

// The first or last kShownPart characters, never half a surrogate pair.
QString Head(const QString& text) {
  qsizetype size = kShownPart;
  if (text.at(size - 1).isHighSurrogate())
    --size;
  return text.left(size);
}

QString Tail(const QString& text) {
  qsizetype size = kShownPart;
  if (text.at(text.size() - size).isLowSurrogate())
    --size;
  return text.right(size);
}

// A query writes the log many times between two frames of the screen, and
// painting every state would cost most of the query's time: writes that
// follow one another within a frame are painted once, at its end.
constexpr int kFrameMs = 16;

void PaintOncePerFrame(QWidget* viewport, QElapsedTimer& lastWrite) {
  const bool burst = lastWrite.isValid() && lastWrite.elapsed() < kFrameMs;
  lastWrite.start();
  if (!burst || !viewport->updatesEnabled())
    return;
  viewport->setUpdatesEnabled(false);
  // Enabling updates repaints the whole viewport.
  QTimer::singleShot(kFrameMs, viewport, [viewport] { viewport->setUpdatesEnabled(true); });
}

// Whether the user's key may need more of a line box's text than it shows:
// anything but typing a character, Tab and modifiers alone. (Deleting the
// character before the shown part needs it too.)
bool KeyNeedsWholeText(const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
      return false;
    default:
      break;
  }
  const bool typed =
      !key.text().isEmpty() && key.text().at(0).isPrint() &&
      !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  return !typed;
}

// Calls `reached` before the box takes a key, a context menu or a drop that
// may need its whole text.
class ReachWatcher final : public QObject {
 public:
  explicit ReachWatcher(std::function<void()> reached) : reached_(std::move(reached)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::ShortcutOverride:
        if (KeyNeedsWholeText(*static_cast<QKeyEvent*>(event)))
          reached_();
        break;
      case QEvent::ContextMenu:
      case QEvent::DragEnter:
        reached_();
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> reached_;
};

}  // namespace

TextValue QtEditBox::GetText() {
  Know();
  return known_.text;
}

void QtEditBox::Know() {
  if (!known_.valid) {
    known_.text = Read();
    known_.valid = true;
  }
}

void QtEditBox::SetText(const TextValue& text) {
  Know();
  if (known_.text == text)
    return;
  Own([&] { known_.text = Write(known_.text, text); });
}

void QtEditBox::AppendText(const TextValue& text) {
  Know();
  if (!text.empty() && text.front() == '\n' && !known_.text.empty() && known_.text.back() == '\r') {
    // The two halves of a line break meet: the box shows the whole break.
    SetText(known_.text + text);
    Own([&] { Insert(TextValue()); });
    return;
  }
  Own([&] { known_.text += Insert(text); });
}

TextValue QtEditBox::ReplaceTextEnd(std::size_t from, const TextValue& text) {
  Know();
  from = std::min(from, known_.text.size());
  Own([&] { ReplaceEnd(from, text); });
  return known_.text.substr(from);
}

void QtEditBox::ReplaceEnd(std::size_t from, const TextValue& text) {
  const TextValue after = known_.text.substr(0, from) + text;
  if (after != known_.text)
    known_.text = Write(known_.text, after);
  Insert(TextValue());
}

QtLineBox::QtLineBox(QLineEdit* edit) : edit_(edit) {
  edit_->setMaxLength(std::numeric_limits<int>::max());
  changed_ = QObject::connect(edit_, &QLineEdit::textChanged, [this] { Forget(); });
  // Selecting all that is shown (a triple click, select all) selects the whole.
  selected_ = QObject::connect(edit_, &QLineEdit::selectionChanged, [this] {
    if (partShown_ && edit_->selectionStart() == 0 &&
        edit_->selectionLength() == edit_->text().size()) {
      ShowWhole();
      edit_->selectAll();
    }
  });
  reach_ = std::make_unique<ReachWatcher>([this] { ShowWhole(); });
  edit_->installEventFilter(reach_.get());
}

QtLineBox::~QtLineBox() {
  QObject::disconnect(changed_);
  QObject::disconnect(selected_);
}

TextValue QtLineBox::Read() {
  return SingleLineFromQt(partShown_ ? hiddenBefore_ + edit_->text() + hiddenAfter_
                                     : edit_->text());
}

void QtLineBox::Show(const QString& whole, bool head) {
  partShown_ = whole.size() > kShownPart;
  if (!partShown_) {
    hiddenBefore_.clear();
    hiddenAfter_.clear();
    edit_->setText(whole);
    return;
  }
  const QString part = head ? Head(whole) : Tail(whole);
  hiddenBefore_ = head ? QString() : whole.left(whole.size() - part.size());
  hiddenAfter_ = head ? whole.mid(part.size()) : QString();
  edit_->setText(part);
}

TextValue QtLineBox::Write(const TextValue&, const TextValue& after) {
  const QString shown = SingleLineToQt(after);
  Show(shown, true);
  edit_->setCursorPosition(0);
  return HeldBytes(after, SingleLineFromQt, shown);
}

TextValue QtLineBox::Insert(const TextValue& text) {
  const QString shown = SingleLineToQt(text);
  if (partShown_ || edit_->text().size() + shown.size() > kShownPart) {
    // known_ holds the box's bytes, which convert back to what it shows.
    Show(SingleLineToQt(known_.text) + shown, false);
  } else if (!shown.isEmpty()) {
    edit_->setText(edit_->text() + shown);
  }
  edit_->end(false);
  return HeldBytes(text, SingleLineFromQt, shown);
}

void QtLineBox::ShowWhole() {
  if (!partShown_)
    return;
  // The caret and the selection stay on the same characters.
  const qsizetype offset = hiddenBefore_.size();
  const int caret = edit_->cursorPosition();
  const int selectionStart = edit_->selectionStart();
  const int selectionLength = edit_->selectionLength();
  const bool caretFirst = edit_->hasSelectedText() && caret == selectionStart;
  const QString whole = hiddenBefore_ + edit_->text() + hiddenAfter_;
  partShown_ = false;
  hiddenBefore_.clear();
  hiddenAfter_.clear();
  Own([&] { edit_->setText(whole); });
  if (selectionLength == 0) {
    edit_->setCursorPosition(static_cast<int>(caret + offset));
  } else if (caretFirst) {
    edit_->setSelection(static_cast<int>(selectionStart + offset + selectionLength),
                        -selectionLength);
  } else {
    edit_->setSelection(static_cast<int>(selectionStart + offset), selectionLength);
  }
}

void QtLineBox::SetSelectionStart(int offset) {
  ShowWhole();
  edit_->setCursorPosition(std::clamp<int>(offset, 0, static_cast<int>(edit_->text().size())));
}

QtLogBox::QtLogBox(QPlainTextEdit* edit) : edit_(edit) {
  changed_ =
      QObject::connect(edit_->document(), &QTextDocument::contentsChanged, [this] { Forget(); });
}

QtLogBox::~QtLogBox() {
  QObject::disconnect(changed_);
}

TextValue QtLogBox::Read() {
  TextValue text = MultiLineFromQt(edit_->document()->toRawText());
  // A character GBK lacks becomes one byte, but one outside the basic plane
  // takes two document positions.
  aligned_ = MultiLineLength(text) == edit_->document()->characterCount() - 1;
  return text;
}

TextValue QtLogBox::Write(const TextValue& before, const TextValue& after) {
  PaintOncePerFrame(edit_->viewport(), lastWrite_);
  QTextDocument* document = edit_->document();
  std::optional<BoxEdit> edit;
  if (aligned_)
    edit = MultiLineEdit(before, after);
  TextValue held;
  WithoutUndo(*document, [&] {
    if (edit) {
      QTextCursor cursor(document);
      cursor.setPosition(edit->position);
      cursor.setPosition(edit->position + edit->removed, QTextCursor::KeepAnchor);
      cursor.insertText(MultiLineToQt(edit->inserted));
      held = after;
    } else {
      const QString shown = MultiLineToQt(after);
      edit_->setPlainText(shown);
      held = MultiLineFromQt(shown);
      aligned_ = MultiLineLength(held) == document->characterCount() - 1;
    }
  });
  // A new text shows its beginning.
  edit_->setTextCursor(QTextCursor(document));
  edit_->ensureCursorVisible();
  return held;
}

TextValue QtLogBox::Insert(const TextValue& text) {
  PaintOncePerFrame(edit_->viewport(), lastWrite_);
  edit_->moveCursor(QTextCursor::End);
  const QString shown = MultiLineToQt(text);
  WithoutUndo(*edit_->document(), [&] { edit_->insertPlainText(shown); });
  edit_->ensureCursorVisible();
  return HeldBytes(text, MultiLineFromQt, shown);
}

void QtLogBox::ReplaceEnd(std::size_t from, const TextValue& text) {
  const std::string_view known = known_.text;
  // Back to where a box character surely starts: after a byte below 0x40,
  // which no double-byte character holds, other than a CR, which may begin
  // a line break.
  std::size_t start = from;
  while (start > 0 &&
         (static_cast<unsigned char>(known[start - 1]) >= 0x40 || known[start - 1] == '\r')) {
    --start;
  }
  TextValue after(known.substr(start, from - start));
  after += text;
  std::optional<BoxEdit> edit;
  if (aligned_)
    edit = MultiLineEdit(known.substr(start), after);
  if (!edit) {
    QtEditBox::ReplaceEnd(from, text);
    return;
  }
  PaintOncePerFrame(edit_->viewport(), lastWrite_);
  QTextDocument* document = edit_->document();
  // Counted from the end: only the end's characters are looked at.
  const int base = document->characterCount() - 1 - MultiLineLength(known.substr(start));
  WithoutUndo(*document, [&] {
    QTextCursor cursor(document);
    cursor.setPosition(base + edit->position);
    cursor.setPosition(base + edit->position + edit->removed, QTextCursor::KeepAnchor);
    cursor.insertText(MultiLineToQt(edit->inserted));
  });
  known_.text.resize(start);
  known_.text += after;
  edit_->moveCursor(QTextCursor::End);
  edit_->ensureCursorVisible();
}

void QtLogBox::SetSelectionStart(int offset) {
  PaintOncePerFrame(edit_->viewport(), lastWrite_);
  QTextCursor cursor(edit_->document());
  cursor.setPosition(MultiLinePosition(*edit_->document(), offset));
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

}  // namespace vantrel
