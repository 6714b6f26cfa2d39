/*
 * Lets a test responder answer modal editors instead of running them. The responder is kept in a
 * function-local static that every RunModal call reads.
 */
#include "modalresponder.h"

#include <utility>

namespace platform {
namespace {

ModalHandler& Responder()
{
    static ModalHandler responder;
    return responder;
}

}  // namespace

int RunModal(const ModalRequest& request, const std::function<int()>& show)
{
    if (Responder())
        return Responder()(request);
    return show();
}

void SetModalResponder(ModalHandler responder)
{
    Responder() = std::move(responder);
}

}  // namespace platform
