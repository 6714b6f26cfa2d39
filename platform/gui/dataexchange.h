#pragma once

#include "platform/core/platformapi.h"

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace platform {

// Moves a dialog's members to its controls (load) or back (save). On save every value
// is checked first and the members change only when all of them passed: a refused
// value leaves its member, and every other one, as it was. The first refusal shows a
// warning that names the bounds, puts the focus on the control and ends the exchange.
class PLATFORM_API DataExchange {
public:
    DataExchange(bool save, std::string messageCaption, QWidget* owner);

    bool IsSaving() const { return m_save; }
    bool Failed() const { return m_failed; }

    // Integers: the text must be a whole decimal number (blanks around it allowed),
    // with bounds lo <= v <= hi when given.
    void Int(QLineEdit* edit, int& value);
    void Int(QLineEdit* edit, int& value, int lo, int hi);
    // Numbers shown with six significant digits, as the Windows dialogs' data exchange
    // formats them.
    void Float(QLineEdit* edit, float& value);
    void Float(QLineEdit* edit, float& value, float lo, float hi);
    void Double(QLineEdit* edit, double& value);
    void Double(QLineEdit* edit, double& value, double lo, double hi);
    // A check box as 0 or 1.
    void Check(QAbstractButton* box, int& value);
    // Text bytes of the files: shown through DecodeText; on save a text the user left
    // alone keeps its bytes exactly, a changed one is stored through EncodeText.
    void Text(QLineEdit* edit, std::string& bytes);
    void Text(QPlainTextEdit* edit, std::string& bytes);
    // The chosen entry of a combo box, -1 for none.
    void ComboIndex(QComboBox* combo, int& index);

    // Stores the values read on save; called by the dialog once the exchange passed.
    void Commit();

    // The warnings of a refused value.
    static std::string IntRangeMessage(int lo, int hi);
    static std::string FloatRangeMessage(double lo, double hi);
    static std::string DoubleRangeMessage(double lo, double hi);
    static const char* const kIntMessage;
    static const char* const kNumberMessage;

private:
    bool Active() const { return !m_failed; }
    void Fail(QWidget* control, const std::string& message);

    bool m_save;
    bool m_failed = false;
    std::string m_caption;
    QWidget* m_owner;
    std::vector<std::function<void()>> m_commits;
};

}  // namespace platform
