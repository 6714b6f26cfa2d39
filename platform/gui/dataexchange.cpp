/*
 * On load each exchange method writes its member into the control at once. On save it parses and
 * checks the control and, when the value passes, queues a closure that will store it. The first
 * refusal goes through Fail, which clears the queue and turns later save calls into no-ops, so
 * Commit stores all values or none. The closures hold references to the members, which must
 * outlive the exchange until Commit.
 */
#include "dataexchange.h"

#include "guimessagebox.h"
#include "platform/core/filetext.h"
#include "platform/core/messagebox.h"
#include "platform/core/textnumbers.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <cmath>
#include <utility>

namespace platform {
namespace {

std::string Bytes(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// The whole text, blanks around it allowed, must be the number.
template <typename T>
bool ParseWhole(const QString& text, T& out, std::size_t (*parse)(std::string_view, T&))
{
    // Trimming first means the parse starts at the number itself, so a count equal to the trimmed
    // length proves nothing follows it: " 12 " consumes 2 of 2 and passes, "12a" consumes 2 of 3
    // and fails.
    const std::string bytes = Bytes(text);
    const std::string_view trimmed = TrimBlanks(bytes);
    T parsed{};
    // An empty text fails without parsing, and `out` is written only on success.
    return !trimmed.empty() && parse(trimmed, parsed) == trimmed.size() && (out = parsed, true);
}

}  // namespace

const char* const DataExchange::kIntMessage = "Enter an integer.";
const char* const DataExchange::kNumberMessage = "Enter a number.";

DataExchange::DataExchange(bool save, std::string messageCaption, QWidget* owner)
    : m_save(save), m_caption(std::move(messageCaption)), m_owner(owner)
{
}

std::string DataExchange::IntRangeMessage(int lo, int hi)
{
    return Format("Enter an integer between %d and %d.", lo, hi);
}

std::string DataExchange::FloatRangeMessage(double lo, double hi)
{
    // Six significant digits, as the float is shown: bounds 0 and 0.5 give "Enter a number between
    // 0 and 0.5."
    return Format("Enter a number between %.*g and %.*g.", 6, lo, 6, hi);
}

std::string DataExchange::DoubleRangeMessage(double lo, double hi)
{
    return Format("Enter a number between %.*g and %.*g.", 15, lo, 15, hi);
}

void DataExchange::Fail(QWidget* control, const std::string& message)
{
    m_failed = true;
    // Dropping the queued values keeps earlier, valid fields from being stored.
    m_commits.clear();
    MessageBox(message, m_caption, MB_OK | MB_ICONWARNING, HandleFromWidget(m_owner));
    if (control) {
        control->setFocus(Qt::OtherFocusReason);
        // Only a line edit gets its text selected, so the user can retype at once.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->selectAll();
    }
}

void DataExchange::Int(QLineEdit* edit, int& value)
{
    if (!m_save) {
        edit->setText(QString::number(value));
        return;
    }
    if (!Active())
        return;
    int parsed = 0;
    if (!ParseWhole(edit->text(), parsed, &ParseInt))
        return Fail(edit, kIntMessage);
    m_commits.push_back([&value, parsed] { value = parsed; });
}

void DataExchange::Int(QLineEdit* edit, int& value, int lo, int hi)
{
    // Loading, or a failure already met, needs no bounds: the plain overload either loads or does
    // nothing.
    if (!m_save || !Active())
        return Int(edit, value);
    int parsed = 0;
    if (!ParseWhole(edit->text(), parsed, &ParseInt))
        return Fail(edit, kIntMessage);
    if (parsed < lo || parsed > hi)
        return Fail(edit, IntRangeMessage(lo, hi));
    m_commits.push_back([&value, parsed] { value = parsed; });
}

void DataExchange::Float(QLineEdit* edit, float& value)
{
    // Infinite bounds let the range test pass every finite value.
    Float(edit, value, -HUGE_VALF, HUGE_VALF);
}

void DataExchange::Float(QLineEdit* edit, float& value, float lo, float hi)
{
    if (!m_save) {
        // Format works in the C locale, so 1.5f shows as "1.5" whatever the user's decimal
        // separator.
        edit->setText(QString::fromStdString(Format("%.*g", 6, static_cast<double>(value))));
        return;
    }
    if (!Active())
        return;
    float parsed = 0.0f;
    // A non-finite result is refused just like text that is not a number.
    if (!ParseWhole(edit->text(), parsed, &ParseFloat) || !std::isfinite(parsed))
        return Fail(edit, kNumberMessage);
    if (!(parsed >= lo && parsed <= hi))
        return Fail(edit, FloatRangeMessage(lo, hi));
    m_commits.push_back([&value, parsed] { value = parsed; });
}

void DataExchange::Double(QLineEdit* edit, double& value)
{
    Double(edit, value, -HUGE_VAL, HUGE_VAL);
}

void DataExchange::Double(QLineEdit* edit, double& value, double lo, double hi)
{
    if (!m_save) {
        edit->setText(QString::fromStdString(Format("%.*g", 15, value)));
        return;
    }
    if (!Active())
        return;
    double parsed = 0.0;
    if (!ParseWhole(edit->text(), parsed, &ParseDouble) || !std::isfinite(parsed))
        return Fail(edit, kNumberMessage);
    if (!(parsed >= lo && parsed <= hi))
        return Fail(edit, DoubleRangeMessage(lo, hi));
    m_commits.push_back([&value, parsed] { value = parsed; });
}

void DataExchange::Check(QAbstractButton* box, int& value)
{
    if (!m_save) {
        box->setChecked(value != 0);
        return;
    }
    if (!Active())
        return;
    // Saving stores exactly 0 or 1, whatever nonzero value was loaded.
    const int checked = box->isChecked() ? 1 : 0;
    m_commits.push_back([&value, checked] { value = checked; });
}

void DataExchange::Text(QLineEdit* edit, std::string& bytes)
{
    if (!m_save) {
        edit->setText(DecodeText(bytes));
        return;
    }
    if (!Active())
        return;
    // The edited bytes are worked out now, from the original bytes and the control's text; only
    // storing them waits for Commit.
    std::string edited = EditedText(bytes, edit->text());
    m_commits.push_back([&bytes, edited = std::move(edited)] { bytes = edited; });
}

void DataExchange::Text(QPlainTextEdit* edit, std::string& bytes)
{
    if (!m_save) {
        edit->setPlainText(DecodeText(bytes));
        return;
    }
    if (!Active())
        return;
    std::string edited = EditedText(bytes, edit->toPlainText());
    m_commits.push_back([&bytes, edited = std::move(edited)] { bytes = edited; });
}

void DataExchange::ComboIndex(QComboBox* combo, int& index)
{
    if (!m_save) {
        // An index outside the list clears the selection instead.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        return;
    }
    if (!Active())
        return;
    const int chosen = combo->currentIndex();
    m_commits.push_back([&index, chosen] { index = chosen; });
}

void DataExchange::Commit()
{
    // After a failure nothing is stored. The queue is emptied after it runs, so a second Commit
    // stores nothing again.
    if (m_failed)
        return;
    for (const auto& commit : m_commits)
        commit();
    m_commits.clear();
}

}  // namespace platform
