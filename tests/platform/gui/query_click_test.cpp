// The query button: clearing at the click, the empty-number message box, one
// worker per accepted click, Enter in the number field, and a click that
// supersedes a running query and ends its network work.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <mutex>

#include <gtest/gtest.h>

#include "WindowUnderTest.h"
#include "platform/net/HttpTransfer_linux.h"
#include "support/TestServer.h"

using namespace vantrel;

namespace {

struct SeenBox {
  QString text, caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  bool ownedByWindow = false;
  Qt::WindowModality modality = Qt::NonModal;
};

// Dismisses the next message box with OK and reports what it showed.
void DismissNextMessageBox(QWidget* owner, SeenBox& seen) {
  auto* timer = new QTimer(owner);
  QObject::connect(timer, &QTimer::timeout, [timer, owner, &seen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr)
      return;
    seen = {box->text(),
            box->windowTitle(),
            box->icon(),
            box->standardButtons(),
            box->parentWidget() == owner,
            box->windowModality()};
    box->button(QMessageBox::Ok)->click();
    timer->deleteLater();
  });
  timer->start(10);
}

TEST(QueryClick, EmptyNumberShowsTheMessageBoxAndStartsNothing) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  SeenBox seen;
  DismissNextMessageBox(window.get(), seen);
  window->Click();

  EXPECT_EQ(seen.text, QString::fromUtf8("请输入快递单号"));
  EXPECT_EQ(seen.caption, QString::fromUtf8("单号为空"));
  EXPECT_EQ(seen.icon, QMessageBox::Information);
  EXPECT_EQ(seen.buttons, QMessageBox::Ok);
  EXPECT_TRUE(seen.ownedByWindow);
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");

  // The next accepted click is the first run there is.
  window->SetText(kNumberBox, "1");
  window->Click();
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  PumpFor(100);
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"1"});
}

TEST(QueryClick, OneBlankStartsAWorkerFromClearedBoxes) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  const TextValue company = Gbk("某某快递");
  window->SetText(kLogBox, "old trace\r\n");
  window->SetText(kScratchBox, "old answer");
  window->SetText(kStatusLine, company);
  window->SetText(kNumberBox, " ");
  window->Click();
  // Cleared at the click, before the worker has done anything.
  EXPECT_EQ(window->GetText(kLogBox), "");
  EXPECT_EQ(window->GetText(kScratchBox), "");
  EXPECT_EQ(window->GetText(kStatusLine), company);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{" "});
}

TEST(QueryClick, EnterInTheNumberFieldRunsTheQuery) {
  Runs runs;
  auto window = MakeQueryWindow(runs.Routine());
  window->SetText(kNumberBox, "SF123");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(window->Control(kNumberBox), &enter);
  ASSERT_TRUE(PumpUntil([&] { return runs.started == 1; }));
  std::lock_guard lock(runs.mutex);
  EXPECT_EQ(runs.numbers, std::vector<TextValue>{"SF123"});
}

// The superseded worker's request to a server that answers only after a
// long wait ends at once: the server sees the connection closed, and the
// worker's exchange fails, long before the answer would come.
TEST(QueryClick, ASupersededQueryEndsItsRequestAtOnce) {
  constexpr int kAnswerAfterMs = 20000;
  TestServer server;
  std::atomic<bool> closedByClient{false};
  server.SetRawHandler([&](const RecordedRequest&, ServerConnection& connection) {
    connection.WaitUntilClosed(kAnswerAfterMs);
    closedByClient = !connection.Stopping();
  });
  std::atomic<int> runs{0}, ended{0};
  std::atomic<bool> firstDone{false}, firstAnswered{true};
  HttpError firstError = HttpError::None;
  auto window = MakeQueryWindow([&](WindowControls&) {
    if (++runs == 1) {
      HttpTransfer transfer;
      HttpRequest request;
      request.url = server.Url("/slow");
      firstAnswered = transfer.Send(request);
      firstError = transfer.Error();
      firstDone = true;
    }
    ++ended;
  });
  window->SetText(kNumberBox, "1");
  window->Click();
  ASSERT_TRUE(server.WaitForRequests(1, 10000));
  window->Click();
  ASSERT_TRUE(
      PumpUntil([&] { return firstDone.load() && closedByClient.load(); }, kAnswerAfterMs / 4));
  EXPECT_FALSE(firstAnswered);
  EXPECT_NE(firstError, HttpError::None);
  // Both workers are done with this test's variables before it ends.
  EXPECT_TRUE(PumpUntil([&] { return ended == 2; }));
}

}  // namespace
