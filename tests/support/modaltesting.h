#pragma once

// Driving a modal dialog from a test: the dialog's exec() never returns offscreen until
// something closes it, so a timer finds it once it is up and hands it to a step.
// Header only: the test programs that use it link Qt Test.

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

// Runs `step` on the first modal dialog of type Dialog while `open` runs, and gives back
// what `open` returned. A dialog the step leaves open is cancelled.
template <typename Dialog, typename Result>
Result WithModalDialog(const std::function<Result()>& open, const std::function<void(Dialog&)>& step)
{
    bool stepped = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        timer.stop();
        stepped = true;
        // Keys go where a person's would: to the control with the focus.
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        step(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    timer.start();
    const Result result = open();
    EXPECT_TRUE(stepped) << "the dialog never opened";
    return result;
}

}  // namespace testsupport
