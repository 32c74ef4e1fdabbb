// The program vantrel as a user starts it: neither Qt options on its command
// line nor the demo's screenshot variable change what it does.
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(Program, TakesNoCommandLineAndNoScreenshotVariable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString picture = dir.filePath(QStringLiteral("shot.png"));
  struct Case {
    const char* what;
    QStringList arguments;
    bool screenshot;
  };
  // Were Qt to read -platform, the unknown plugin would end the program at
  // once; were the variable read, the window would save itself and close.
  const Case cases[] = {
      {"-platform", {QStringLiteral("-platform"), QStringLiteral("no-such-platform")}, false},
      {"VANTREL_SCREENSHOT", {}, true},
  };
  std::vector<std::unique_ptr<QProcess>> programs;
  for (const Case& c : cases) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (c.screenshot)
      environment.insert(QStringLiteral("VANTREL_SCREENSHOT"), picture);
    auto program = std::make_unique<QProcess>();
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral(VANTREL_PROGRAM), c.arguments);
    ASSERT_TRUE(program->waitForStarted());
    programs.push_back(std::move(program));
  }
  // They run side by side; either would end well within this time.
  QElapsedTimer running;
  running.start();
  for (std::size_t i = 0; i < programs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    QProcess& program = *programs[i];
    const int left = std::max(0, 5000 - static_cast<int>(running.elapsed()));
    EXPECT_FALSE(program.waitForFinished(left))
        << "vantrel ended with " << program.exitCode() << ": "
        << program.readAllStandardError().toStdString();
    program.kill();
    program.waitForFinished();
  }
  EXPECT_FALSE(QFileInfo::exists(picture));
}

}  // namespace
