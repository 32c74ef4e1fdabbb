/*
 * Runs the calling thread's pending Qt events, only once a QCoreApplication exists.
 */
#include "platform/messages/ThreadMessages.h"

#include <QCoreApplication>

namespace vantrel {

void DispatchThreadMessages() {
  if (QCoreApplication::instance() != nullptr)
    QCoreApplication::processEvents();
}

}  // namespace vantrel
