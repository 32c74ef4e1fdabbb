/*
 * Builds the Qt window from WindowControlTable(): each row becomes a widget, shaped by ApplyLook
 * and stored in controls_ under its id. Edit rows also get a QtEditBox wrapper in boxes_, which
 * GetText and SetText try before falling back to label or button text. Accessibility names, label
 * buddies and the Tab chain are set once every control exists. Workers share link_ with the
 * window. Click raises the current query number and the abandon flags of earlier workers before
 * the click handler runs. The destructor clears link_->window, and the shared pointer keeps the
 * link alive for detached workers.
 */
#include "platform/gui/qt/QtMainWindow.h"

#include <QFont>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <span>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/gui/ControlTable.h"
#include "platform/gui/qt/BoxText.h"

namespace vantrel {

namespace {

// Once per process: where the window's font is not installed, a CJK font that
// looks alike stands in for it.
void MapWindowFont() {
  // The static's initializer runs once, even when first calls race; later calls do nothing.
  static const bool mapped = [] {
    const QString family = QString::fromUtf8(kWindowFontFamily);
    if (!QFontDatabase::hasFamily(family)) {
      QFont::insertSubstitutions(
          family, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Source Han Sans SC")});
    }
    return true;
  }();
  (void)mapped;
}

// Splits 0xRRGGBB into channels, so 0x336699 gives red 0x33, green 0x66 and blue 0x99; bits above
// the low 24 are dropped.
QColor FromRgb(int rgb) {
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Geometry is absolute in the window's client area; font and colours change only where the table
// gives them, and otherwise the widget keeps what it inherits.
void ApplyLook(QWidget* widget, const ControlLayout& layout) {
  widget->setObjectName(QString::fromUtf8(layout.name));
  widget->setGeometry(layout.left, layout.top, layout.width, layout.height);
  // A size of 0 or less keeps the inherited font; a positive one is set in pixels, not points, in
  // the window's font family.
  if (layout.fontPixels > 0) {
    QFont font(QString::fromUtf8(kWindowFontFamily));
    font.setPixelSize(layout.fontPixels);
    font.setWeight(QFont::Normal);
    widget->setFont(font);
  }
  // A negative colour means the table gives none, and each colour given changes only its own
  // roles.
  if (layout.textRgb >= 0 || layout.backRgb >= 0) {
    QPalette palette = widget->palette();
    if (layout.textRgb >= 0) {
      palette.setColor(QPalette::Text, FromRgb(layout.textRgb));
      // With no focus the selection looks like the text around it: hidden.
      palette.setColor(QPalette::Inactive, QPalette::HighlightedText, FromRgb(layout.textRgb));
    }
    if (layout.backRgb >= 0) {
      palette.setColor(QPalette::Base, FromRgb(layout.backRgb));
      // Paired with the inactive HighlightedText above: an unfocused selection takes the box's own
      // background.
      palette.setColor(QPalette::Inactive, QPalette::Highlight, FromRgb(layout.backRgb));
    }
    widget->setPalette(palette);
  }
}

// Ok, and any other value including no button at all, answers IDOK.
int MessageBoxAnswer(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Cancel:
      return IDCANCEL;
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    default:
      return IDOK;
  }
}

}  // namespace

// The font substitution is in place before any control's font is made, and the created event runs
// last so its handler finds every control.
QtMainWindow::QtMainWindow(WindowEvents events)
    : events_(std::move(events)), link_(std::make_shared<QueryLink>()) {
  // Workers reach the window through this link; the destructor clears it again.
  link_->window = this;
  MapWindowFont();
  setWindowTitle(QString::fromUtf8(kWindowCaption));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  // Fixed to the client size of the control table, so the window cannot be resized.
  setFixedSize(kClientWidth, kClientHeight);
  CreateControls();
  if (events_.created)
    events_.created(*this);
}

QtMainWindow::~QtMainWindow() {
  // Workers share link_ and may outlive the window: with window cleared they no longer reach it,
  // and raising each flag tells every recorded worker to stop.
  link_->window = nullptr;
  for (const AbandonFlag& worker : workers_) worker.Raise();
}

// Each row's widget gets its kind-specific setup first, then ApplyLook, and is then recorded under
// its id.
void QtMainWindow::CreateControls() {
  for (const ControlLayout& layout : WindowControlTable()) {
    const QString text = QString::fromUtf8(layout.initialText);
    QWidget* widget = nullptr;
    switch (layout.kind) {
      case ControlKind::TransparentLabel: {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setText(text);
        widget = label;
        break;
      }
      case ControlKind::PictureBox: {
        // picture_ holds the picture box made last; GetText and SetText recognise it by this
        // pointer.
        picture_ = new QLabel(this);
        picture_->setFrameStyle(QFrame::Box | QFrame::Plain);
        picture_->setLineWidth(1);
        picture_->setScaledContents(true);
        widget = picture_;
        break;
      }
      case ControlKind::EditBox: {
        auto* edit = new QLineEdit(text, this);
        // Shows the start of a long initial text rather than its end.
        edit->setCursorPosition(0);
        // Only the number box gets the flat grey border and makes Enter act like a button, through
        // the same Click.
        if (layout.id == kNumberBox) {
          edit->setFrame(false);
          edit->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #7a7a7a; }"));
          connect(edit, &QLineEdit::returnPressed, this, &QtMainWindow::Click);
        }
        // Ids index both arrays directly, so every id in the table must be below their size of 9.
        boxes_[static_cast<std::size_t>(layout.id)] = std::make_unique<QtLineBox>(edit);
        widget = edit;
        break;
      }
      case ControlKind::MultiLineEditBox: {
        auto* log = new QPlainTextEdit(this);
        log->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        log->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        log->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        log->setFrameStyle(QFrame::Box | QFrame::Plain);
        log->setLineWidth(1);
        boxes_[static_cast<std::size_t>(layout.id)] = std::make_unique<QtLogBox>(log);
        widget = log;
        break;
      }
      case ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        // Not auto-default, so focus on the button does not make it the window's default button.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, &QtMainWindow::Click);
        widget = button;
        break;
      }
    }
    ApplyLook(widget, layout);
    controls_[static_cast<std::size_t>(layout.id)] = widget;
  }
  // Runs after the loop because buddies and the Tab chain can refer to controls made later in the
  // table.
  TellAssistiveTechnology();
}

// Each row's control gets the table's name when it has one. A control named by another one is
// either a status line, described by its own text, or a field whose caption label becomes its
// buddy.
void QtMainWindow::TellAssistiveTechnology() {
  for (const ControlAccessibility& accessibility : AccessibleControlTable()) {
    QWidget* control = Control(accessibility.id);
    const std::string name = AccessibleName(accessibility);
    if (!name.empty())
      control->setAccessibleName(QString::fromUtf8(name));
    // A control that names itself has no caption label to link.
    if (accessibility.namedBy == accessibility.id)
      continue;
    auto* label = qobject_cast<QLabel*>(Control(accessibility.namedBy));
    // A label captions a field; a status line's own text describes it.
    if (accessibility.role == AccessibleRole::StaticText) {
      DescribeByText(accessibility.id);
    } else if (label != nullptr) {
      label->setBuddy(control);
    }
  }
  // Tab passes the log on rather than typing into it; the scratch box is
  // reached by a click alone.
  static_cast<QPlainTextEdit*>(Control(kLogBox))->setTabChangesFocus(true);
  // Click focus keeps the scratch box out of the Tab chain without disabling it.
  Control(kScratchBox)->setFocusPolicy(Qt::ClickFocus);
  const std::span<const ControlId> order = TabOrder();
  // Links consecutive pairs: an order A, B, C gives A to B and B to C; fewer than two ids set
  // nothing.
  for (std::size_t i = 1; i < order.size(); ++i)
    setTabOrder(Control(order[i - 1]), Control(order[i]));
}

// Repeats TellAssistiveTechnology's rule so that SetText can call it for any id: only a StaticText
// label named by another control takes its current text as description.
void QtMainWindow::DescribeByText(ControlId id) {
  const ControlAccessibility* accessibility = AccessibilityOf(id);
  auto* label = qobject_cast<QLabel*>(Control(id));
  if (accessibility != nullptr && accessibility->role == AccessibleRole::StaticText &&
      accessibility->namedBy != id && label != nullptr)
    label->setAccessibleDescription(label->text());
}

// No bounds check: id must be below 9, and an id with no widget gives nullptr.
QWidget* QtMainWindow::Control(ControlId id) const {
  return controls_[static_cast<std::size_t>(id)];
}

QtEditBox* QtMainWindow::BoxOf(ControlId id) const {
  return boxes_[static_cast<std::size_t>(id)].get();
}

// Edit boxes answer through their wrapper, and the picture box gives an empty value. Labels and
// buttons give their text as one line, and anything else gives an empty value.
TextValue QtMainWindow::GetText(ControlId id) {
  if (QtEditBox* box = BoxOf(id))
    return box->GetText();
  QWidget* widget = Control(id);
  if (widget == picture_)
    return TextValue();
  if (auto* label = qobject_cast<QLabel*>(widget))
    return SingleLineFromQt(label->text());
  if (auto* button = qobject_cast<QPushButton*>(widget))
    return SingleLineFromQt(button->text());
  return TextValue();
}

void QtMainWindow::SetText(ControlId id, const TextValue& text) {
  if (QtEditBox* box = BoxOf(id)) {
    box->SetText(text);
    return;
  }
  // A picture box keeps no text; the other controls show theirs.
  QWidget* widget = Control(id);
  if (widget == picture_)
    return;
  // The description is refreshed too, so a status line is described by its new text.
  if (auto* label = qobject_cast<QLabel*>(widget)) {
    label->setText(SingleLineToQt(text));
    DescribeByText(id);
  }
  if (auto* button = qobject_cast<QPushButton*>(widget))
    button->setText(SingleLineToQt(text));
}

// The style uses Win32 message-box flags: the low nibble picks the buttons and the high nibble the
// icon. MB_YESNO | MB_ICONQUESTION gives a question icon with Yes and No; an unknown nibble gives
// Ok and no icon.
int QtMainWindow::MessageBox(const TextValue& text, const TextValue& caption, int style) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (style & 0xF0) {
    case MB_ICONERROR:
      icon = QMessageBox::Critical;
      break;
    case MB_ICONQUESTION:
      icon = QMessageBox::Question;
      break;
    case MB_ICONWARNING:
      icon = QMessageBox::Warning;
      break;
    case MB_ICONINFORMATION:
      icon = QMessageBox::Information;
      break;
  }
  QMessageBox::StandardButtons buttons = QMessageBox::Ok;
  if ((style & 0x0F) == MB_OKCANCEL)
    buttons = QMessageBox::Ok | QMessageBox::Cancel;
  if ((style & 0x0F) == MB_YESNO)
    buttons = QMessageBox::Yes | QMessageBox::No;
  QMessageBox box(icon, SingleLineToQt(caption), SingleLineToQt(text), buttons, this);
  // Plain text, so the message is never read as rich text.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  // Blocks in a nested event loop until the box closes, with the whole application modal
  // meanwhile.
  box.exec();
  return MessageBoxAnswer(box.standardButton(box.clickedButton()));
}

// Ids that are not labels are ignored; data that does not decode leaves a null pixmap, which
// clears the picture.
void QtMainWindow::SetPicture(ControlId id, const ByteSet& png) {
  auto* label = qobject_cast<QLabel*>(Control(id));
  if (label == nullptr)
    return;
  QPixmap picture;
  picture.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
  label->setPixmap(picture);
}

// Each worker gets its own WorkerControls, bound to link_ and to the query number current now, and
// its thread runs detached. The abandon flag goes into workers_ only once the thread has started.
// If std::thread cannot start one, it throws std::system_error and the answer is false.
bool QtMainWindow::StartThread(WorkerRoutine routine) {
  auto controls = std::make_shared<WorkerControls>(link_, link_->currentQuery);
  const AbandonFlag abandon;
  try {
    std::thread([controls, abandon, routine = std::move(routine)] {
      WatchAbandon(abandon);
      // An empty routine still starts a thread, which ends at once.
      if (routine)
        routine(*controls);
    }).detach();
    workers_.push_back(abandon);
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void QtMainWindow::Click() {
  // Bumped before the handler runs, so workers started under the earlier number find it no longer
  // current.
  ++link_->currentQuery;
  // The earlier workers' results will be dropped: their requests need not run on.
  for (const AbandonFlag& worker : workers_) worker.Raise();
  workers_.clear();
  if (events_.queryClicked)
    events_.queryClicked(*this);
}

// Escape with no modifier closes the window; any other key goes on to QWidget.
void QtMainWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace vantrel
