#include "platform/components/ScriptEngine.h"

#include <unistd.h>

#include <QJSEngine>
#include <QJSValue>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/components/ScriptControl.h"
#include "platform/components/ScriptHostProtocol.h"
#include "platform/components/ScriptSandbox_linux.h"

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// Polling interval of the memory watch.
constexpr auto kWatchInterval = std::chrono::milliseconds(10);

// Interrupts the engine when a run goes over its budget. The engine is only
// touched while a run is armed, under the lock.
class Watchdog {
 public:
  explicit Watchdog(QJSEngine& engine) : engine(engine) {}

  // After the lock-down: a new user namespace needs a process of one thread.
  void Start() {
    std::thread([this] { Loop(); }).detach();
  }

  void Arm(std::chrono::milliseconds budget, std::int64_t memory) {
    std::lock_guard lock(mutex);
    armed = true;
    deadline = Clock::now() + budget;
    memoryAllowed = memory;
    memoryLimit = -1;
    wake.notify_one();
  }

  void Disarm() {
    std::lock_guard lock(mutex);
    armed = false;
  }

 private:
  void Loop() {
    std::unique_lock lock(mutex);
    for (;;) {
      if (!armed) {
        wake.wait(lock);
        continue;
      }
      wake.wait_for(lock, kWatchInterval);
      if (!armed)
        continue;
      std::int64_t resident = -1, data = 0;
      if (!ReadScriptMemory(resident, data))
        resident = -1;
      if (memoryLimit < 0 && resident >= 0)
        memoryLimit = resident + memoryAllowed;
      bool overMemory = memoryLimit >= 0 && resident > memoryLimit;
      if (Clock::now() >= deadline || overMemory)
        engine.setInterrupted(true);
    }
  }

  QJSEngine& engine;
  std::mutex mutex;
  std::condition_variable wake;
  bool armed = false;
  Clock::time_point deadline;
  std::int64_t memoryAllowed = 0;
  std::int64_t memoryLimit = -1;  // -1 until the first look
};

std::u16string ToU16(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<std::size_t>(text.size()));
}

class Engine {
 public:
  Engine() : watchdog(engine) {
    // The engine adds two web globals of its own; the sandbox keeps only the
    // language's.
    QJSValue global = engine.globalObject();
    global.deleteProperty(QStringLiteral("URL"));
    global.deleteProperty(QStringLiteral("URLSearchParams"));
    // Once through the compiler and the common built-ins while the host is
    // still a spare, so that a new process's first real call pays less.
    engine.evaluate(QStringLiteral(
        "(function(){'use strict';var o={a:[1,'x',null,true],d:new Date(0)},s='',r;"
        "function f(n){return n<10?'0'+n:n}function q(t){var e=/[\\\"\\x00-\\x1f]/g;"
        "return e.test(t)?'\"'+t.replace(e,function(c){return'\\\\u00'+f(c.charCodeAt(0))})"
        "+'\"':'\"'+t+'\"'}for(var k in o)if(Object.prototype.hasOwnProperty.call(o,k))"
        "s+=q(k)+typeof o[k];try{r=JSON.parse(JSON.stringify(o),function(k,v){return v})}"
        "catch(x){r=x}return s+String(o.a)+f(o.d.getUTCHours())+Object.keys(r).length})()"));
  }

  void StartWatchdog() { watchdog.Start(); }

  bool Run(const ScriptRequest& request, Variant& result) {
    QString program =
        QString::fromUtf16(request.code.data(), static_cast<qsizetype>(request.code.size()));
    std::int64_t textBytes = static_cast<std::int64_t>(program.size()) * 2;
    auto budget =
        std::chrono::milliseconds(request.budgetMs + textBytes * kScriptBudgetMsPerMiB / (1 << 20));
    std::int64_t memory = kScriptMemoryCapBytes + textBytes * kScriptMemoryPerTextByte;
    CapScriptMemory(memory);
    watchdog.Arm(budget, memory);
    QStringList trace;
    QJSValue value = engine.evaluate(program, QString(), 1, &trace);
    bool ok = trace.isEmpty() && !value.isError();
    if (ok && request.wantValue)
      ok = Convert(value, result);
    watchdog.Disarm();
    if (engine.isInterrupted()) {
      engine.setInterrupted(false);
      ok = false;
    }
    if (!ok)
      result = Variant();
    return ok;
  }

 private:
  bool Convert(const QJSValue& value, Variant& result) {
    if (value.isUndefined()) {
      result = Variant();
    } else if (value.isNull()) {
      result = Variant::MakeNull();
    } else if (value.isBool()) {
      result = Variant(value.toBool());
    } else if (value.isNumber()) {
      result = Variant(value.toNumber());
    } else if (value.isString()) {
      result = Variant(ToU16(value.toString()));
    } else if (value.isObject()) {
      // The conversion runs the object's own toString, which may throw;
      // QJSValue::toString would hide that, a script run does not.
      static const QString kSlot = QStringLiteral("__vantrel_result");
      QJSValue global = engine.globalObject();
      global.setProperty(kSlot, value);
      QStringList trace;
      QJSValue text = engine.evaluate(QStringLiteral("`${") + kSlot + QStringLiteral("}`"),
                                      QString(), 1, &trace);
      global.deleteProperty(kSlot);
      if (!trace.isEmpty() || !text.isString())
        return false;
      result = Variant(ToU16(text.toString()));
    } else {
      result = Variant();  // a symbol has no automation form
    }
    return true;
  }

  QJSEngine engine;  // no extensions installed: only the language's globals
  Watchdog watchdog;
};

// Never destroyed: its watchdog thread holds it until the process ends.
Engine* prepared = nullptr;

}  // namespace

void PrepareScriptEngine() {
  if (prepared == nullptr)
    prepared = new Engine;
}

int ServeScripts(ScriptChannel fd) {
  PrepareScriptEngine();
  Engine& engine = *prepared;
  engine.StartWatchdog();
  return ServeScriptRequests(
      fd, kMaxScriptRequestBytes,
      [&](const ScriptRequest& request, Variant& result) { return engine.Run(request, result); });
}

}  // namespace vantrel
