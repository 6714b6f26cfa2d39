/*
 * Sounds the system bell for Beep unless a responder installed through SetBeepResponder takes the
 * call. Both functions share one function-local responder.
 */
#include "beep.h"

#include <QApplication>

#include <utility>

namespace platform {
namespace {

BeepHandler& Responder()
{
    static BeepHandler responder;
    return responder;
}

}  // namespace

void Beep(unsigned frequency, unsigned duration)
{
    if (Responder()) {
        Responder()(frequency, duration);
        return;
    }
    // Without a QApplication, as in a console run or with no application at all, nothing sounds.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
}

void SetBeepResponder(BeepHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
