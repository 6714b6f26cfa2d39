#pragma once

// Helpers for the filter settings dialog tests: a modal dialog driven by a step, edits
// typed into and left the way a person does, and what a dialog shows.

#include "filtermanager.h"
#include "modaltesting.h"
#include "testsupport.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogtesting {

// Puts the sample width back after a test.
class SampleWidth {
public:
    SampleWidth() : m_saved(g_is32bit) {}
    ~SampleWidth() { g_is32bit = m_saved; }
    SampleWidth(const SampleWidth&) = delete;
    SampleWidth& operator=(const SampleWidth&) = delete;

private:
    int m_saved;
};

template <typename Sample>
std::vector<float> Floats(const std::vector<Sample>& data)
{
    return std::vector<float>(data.begin(), data.end());
}

// Runs `step` on the first modal dialog of type Dialog while `open` runs, and gives back
// what `open` returned. A dialog the step leaves open is cancelled.
template <typename Dialog>
int WithDialog(const std::function<int()>& open, const std::function<void(Dialog&)>& step)
{
    return testsupport::WithModalDialog<Dialog, int>(open, step);
}

inline void TypeInto(QLineEdit* edit, const char* text)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

// Leaves the edit the way a person does: Tab to the next control.
inline void Leave(QLineEdit* edit)
{
    ASSERT_TRUE(edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_FALSE(edit->hasFocus());
}

inline std::string Text(const QLineEdit* edit)
{
    return edit->text().toStdString();
}

inline std::string Text(const QLabel* label)
{
    return label->text().toStdString();
}

// The texts of the message boxes shown so far.
inline std::vector<std::string> Boxes()
{
    std::vector<std::string> texts;
    for (const testsupport::RecordedBox& box : testsupport::Boxes())
        texts.push_back(box.text);
    return texts;
}

// A value a dialog must refuse: typed into `edit`, it brings up the box `message`.
struct Refusal {
    QLineEdit* edit;
    const char* text;
    const char* message;
};

// Types the value and leaves the edit with Tab: one box, and the focus back in the edit.
inline void ExpectRefusedOnLeaving(const Refusal& r)
{
    testsupport::ResetBoxes();
    TypeInto(r.edit, r.text);
    QTest::keyClick(r.edit, Qt::Key_Tab);
    EXPECT_EQ((std::vector<std::string>{r.message}), Boxes()) << r.text;
    EXPECT_TRUE(r.edit->hasFocus()) << r.text;
}

// Types the value and clicks OK: one box, and the dialog stays open.
inline void ExpectRefusedByOk(const Refusal& r, QPushButton* ok)
{
    testsupport::ResetBoxes();
    TypeInto(r.edit, r.text);
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ((std::vector<std::string>{r.message}), Boxes()) << r.text;
    EXPECT_TRUE(ok->window()->isVisible()) << r.text;
}

// The label whose buddy is `control`.
inline std::string LabelOf(const QWidget& dialog, const QWidget* control)
{
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text().toStdString();
    return "(none)";
}

inline int CountLabels(const QWidget& dialog, const char* text)
{
    int count = 0;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        count += label->text() == QString::fromLatin1(text) ? 1 : 0;
    return count;
}

inline std::vector<std::string> GroupTitles(const QWidget& dialog)
{
    std::vector<std::string> titles;
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        titles.push_back(group->title().toStdString());
    return titles;
}

inline std::vector<std::string> ButtonTexts(const QWidget& dialog)
{
    std::vector<std::string> texts;
    for (const QPushButton* button : dialog.findChildren<QPushButton*>())
        texts.push_back(button->text().toStdString());
    return texts;
}

}  // namespace dialogtesting
