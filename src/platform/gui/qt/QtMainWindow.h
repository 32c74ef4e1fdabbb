// The program's window in Qt Widgets: the controls of ControlTable, their
// operations for the GUI thread, the message box, the picture and the worker
// threads. RunWindow shows it; tests create it directly.
//
// The created event runs at the end of construction. Assistive technology is
// told each control's name, and Tab moves along TabOrder(). Each click (or Enter in
// the tracking-number field) makes a new query current before the click
// handler runs, so a worker of an earlier query loses the window at once, and
// its network transfers end (net/TransferAbort_linux.h).
#pragma once

#include <QWidget>
#include <array>
#include <memory>
#include <vector>

#include "platform/gui/BoxedWindow.h"
#include "platform/gui/RunWindow.h"
#include "platform/gui/WindowHost.h"
#include "platform/gui/WorkerControls.h"
#include "platform/gui/qt/QtEditBoxes.h"
#include "platform/net/TransferAbort_linux.h"

class QLabel;

namespace vantrel {

class QtMainWindow final : public QWidget, public BoxedWindow<QtEditBox> {
 public:
  explicit QtMainWindow(WindowEvents events);
  ~QtMainWindow() override;

  // GUI thread only.
  TextValue GetText(ControlId id) override;
  void SetText(ControlId id, const TextValue& text) override;
  int MessageBox(const TextValue& text, const TextValue& caption, int style) override;
  void SetPicture(ControlId id, const ByteSet& png) override;
  bool StartThread(WorkerRoutine routine) override;

  void Click() override;

  QWidget* Control(ControlId id) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void CreateControls();
  // Names, descriptions and the Tab order of AccessibleControlTable().
  void TellAssistiveTechnology();
  // A status line's description is its current text.
  void DescribeByText(ControlId id);
  QtEditBox* BoxOf(ControlId id) const override;

  WindowEvents events_;
  std::array<QWidget*, 9> controls_{};
  std::array<std::unique_ptr<QtEditBox>, 9> boxes_;
  QLabel* picture_ = nullptr;
  std::shared_ptr<QueryLink> link_;
  // Raised when a later click or the window's end supersedes the workers.
  std::vector<AbandonFlag> workers_;
};

}  // namespace vantrel
